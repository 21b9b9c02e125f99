#pragma once

namespace gtk_shell {

const char* bridge_script();

}  // namespace gtk_shell
