#pragma once
// How a plotter job outputs a set of lines; shared by an object's plot
// settings and its hatch fill (which default differently).
namespace model {

enum class Role { Cut, Draw, Ignore };

}  // namespace model
