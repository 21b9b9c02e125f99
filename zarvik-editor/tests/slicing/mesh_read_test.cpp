// The three mesh readers: what each reads, and each of their sentences.
#include "zarvik-editor/slicing/mesh_read.h"

#include <gtest/gtest.h>

#include "mesh_fixture.h"

namespace slicing {
namespace {

using fixture::bytes_of;

// The body must match the header byte for byte: four vertices of 3 * 4 + 1 = 13 bytes, then one
// face of 1 + 4 * 4 = 17 bytes, 69 in all.
std::vector<std::uint8_t> big_endian_ply() {
  std::string head =
      "ply\nformat binary_big_endian 1.0\ncomment two triangles of a square\n"
      "element vertex 4\nproperty float32 x\nproperty float32 y\nproperty float32 z\nproperty uint8 red\n"
      "element face 1\nproperty list uint8 int32 vertex_indices\nend_header\n";
  std::vector<std::uint8_t> out = bytes_of(head);
  auto be32 = [&](std::uint32_t v) {
    // Highest byte first, the reverse of put_le32: 2.0f has the bits 0x40000000 and is written as
    // 40 00 00 00.
    for (int i = 3; i >= 0; --i) out.push_back(std::uint8_t(v >> (8 * i)));
  };
  const float xyz[4][3] = {{0, 0, 0}, {2, 0, 0}, {2, 3, 0}, {0, 3, 0}};
  for (const auto& v : xyz) {
    for (float f : v) {
      std::uint32_t u;
      std::memcpy(&u, &f, 4);
      be32(u);
    }
    // The red byte belongs to no coordinate. A reader that did not step over it would start the
    // next vertex one byte early and misread every later value.
    out.push_back(200);
  }
  // The list count is a single byte (uint8) while each corner takes four (int32), as the header
  // declares.
  out.push_back(4);
  for (std::uint32_t c : {0u, 1u, 2u, 3u}) be32(c);
  return out;
}

// The two counts are what the mesh should hold after faces are split into triangles and STL
// corners are welded, not what the file lists.
struct Read {
  std::string name, format;
  std::vector<std::uint8_t> bytes;
  std::size_t triangles, vertices;
};

TEST(slicing_mesh, ReadsEachFormat) {
  // In the first row four vertices precede the face, so -4 to -1 mean 0 to 3; the vt and vn lines
  // must not count. In the second, -3 -2 -1 is resolved with three vertices read and gives 0 1 2,
  // while the later -1 means vertex 3. The format " .STL " must be accepted despite its spaces,
  // dot and capitals. Welding turns the 6 ASCII corners into 4 vertices, and the box's 36 into 8.
  const std::vector<Read> cases = {
      {"OBJ quad by negative references, texture and normal parts", "obj",
       bytes_of("# square\nv 0 0 0\nv 1 0 0\nvt 0 0\nv 1 1 0\nv 0 1 0\nvn 0 0 1\nf -4/1/1 -3//1 -2 -1\n"), 2, 4},
      {"OBJ references count back from the vertices read so far", "obj",
       bytes_of("v 0 0 0\nv 1 0 0\nv 1 1 0\nf -3 -2 -1\nv 0 1 0\nf 1 3 -1\n"), 2, 4},
      {"binary big-endian PLY with uint8/int32 names", "ply", big_endian_ply(), 2, 4},
      {"ASCII PLY, faces first, its last value without a newline", "ply",
       bytes_of("ply\nformat ascii 1.0\nelement face 1\nproperty list uchar int vertex_indices\nelement vertex 3\n"
                "property float x\nproperty float y\nproperty float z\nend_header\n3 0 1 2\n0 0 0\n1 0 0\n0 1 0"),
       1, 3},
      {"ASCII PLY with a comment and another element", "ply",
       bytes_of("ply\nformat ascii 1.0\nelement vertex 3\nproperty double x\nproperty double y\nproperty double z\n"
                "element face 1\nproperty list uchar int vertex_index\nelement edge 1\nproperty int a\n"
                "end_header\n0 0 0\n1 0 0\n0 1 0\n3 0 1 2\n7\n"),
       1, 3},
      {"ASCII STL, two facets sharing an edge", " .STL ",
       bytes_of("solid square\nfacet normal 0 0 1\n outer loop\n  vertex 0 0 0\n  vertex 1 0 0\n  vertex 1 1 0\n"
                " endloop\nendfacet\nfacet normal 0 0 1\n outer loop\n  vertex 0 0 0\n  vertex 1 1 0\n"
                "  vertex 0 1 0\n endloop\nendfacet\nendsolid square\n"),
       2, 4},
      {"binary STL of a box, corners welded", "stl", fixture::binary_stl(fixture::box()), 12, 8},
  };
  for (const Read& c : cases) {
    SCOPED_TRACE(c.name);
    auto mesh = read_mesh(c.bytes, c.format);
    // An assertion that ends the test, because the lines below dereference the result.
    ASSERT_TRUE(mesh.ok()) << mesh.message();
    EXPECT_EQ(mesh->triangles.size(), c.triangles);
    EXPECT_EQ(mesh->vertices.size(), c.vertices);
    // Matching counts alone would not catch a corner index that points past the vertex list.
    for (const Triangle& t : mesh->triangles)
      for (std::uint32_t v : t) EXPECT_LT(v, mesh->vertices.size());
  }
}

TEST(slicing_mesh, FansFacesAndKeepsCoordinates) {
  auto ply = read_ply(big_endian_ply());
  ASSERT_TRUE(ply.ok()) << ply.message();
  // A face is fanned from its first corner: 0 1 2 3 becomes (0, 1, 2) and (0, 2, 3), which keeps
  // the winding.
  EXPECT_EQ(ply->triangles[0], (Triangle{0, 1, 2}));
  EXPECT_EQ(ply->triangles[1], (Triangle{0, 2, 3}));
  // Exact comparison is fine here, since 2 and 3 have exact float forms. The third vertex comes
  // after two red bytes, so this also checks the stride and the byte order.
  EXPECT_EQ(ply->vertices[2].x, 2);
  EXPECT_EQ(ply->vertices[2].y, 3);
  auto obj = read_obj(bytes_of("v 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\nv 0 2 0\nf 1 2 3 4 5\n"));
  ASSERT_TRUE(obj.ok());
  // Five corners give 5 - 2 = 3 triangles, and the file's references from 1 become indices from 0.
  EXPECT_EQ(obj->triangles, (std::vector<Triangle>{{0, 1, 2}, {0, 2, 3}, {0, 3, 4}}));
}

struct Refused {
  std::string name, format;
  std::vector<std::uint8_t> bytes;
  std::string message;
};

// Supplies a valid opening, so a row built on it is refused for what its body gets wrong and not
// for a missing format line.
std::string ply_head(std::string body) { return "ply\nformat ascii 1.0\n" + body; }

TEST(slicing_mesh, RefusesWithItsSentence) {
  // Three vertices make 0 to 2 the valid corners, so the rows below probe 3 and -1, one step past
  // either end.
  const std::string xyz = "element vertex 3\nproperty float x\nproperty float y\nproperty float z\n";
  const std::string face = "element face 1\nproperty list uchar int vertex_indices\n";
  const std::string not_stl = "That file is not readable as STL. Re-export it as binary or ASCII STL.";
  std::vector<std::uint8_t> short_binary = fixture::binary_stl(fixture::box());
  // The count still says 12 triangles but 683 bytes remain of the 684 needed, so the data cannot
  // pass as binary STL and has to be tried as text.
  short_binary.pop_back();
  // The message is compared whole, so rewording a reader's sentence means changing its row. OBJ
  // references are tried at their edges: with three vertices -4 reaches before the first, and 0
  // names none, as counting starts at 1. An STL with no facets and an OBJ with no faces parse
  // without a malformed line and are refused only for yielding no triangles.
  const std::vector<Refused> cases = {
      {"unknown format", " step", bytes_of("x"), "Unsupported model format \"step\"."},
      {"STL of other text", "stl", bytes_of("hello world\n"), not_stl},
      {"binary STL one byte short, then not ASCII either", "stl", short_binary, not_stl},
      {"STL vertex with two numbers", "stl", bytes_of("solid a\nfacet normal 0 0 1\nouter loop\nvertex 0 0\n"),
       "A vertex line in the STL is malformed."},
      {"STL of facets without corners", "stl", bytes_of("solid a\nendsolid a\n"), "The file contains no triangles."},
      {"OBJ vertex with two numbers", "obj", bytes_of("v 1 2\n"), "A vertex line in the OBJ is malformed."},
      {"OBJ face with a word", "obj", bytes_of("v 0 0 0\nf 1 a 1\n"), "A face line in the OBJ is malformed."},
      {"OBJ face of two corners", "obj", bytes_of("v 0 0 0\nv 1 0 0\nf 1 2\n"), "A face line in the OBJ is malformed."},
      {"OBJ face past the vertices", "obj", bytes_of("v 0 0 0\nv 1 0 0\nf 1 2 3\n"),
       "A face in the OBJ refers to a vertex that does not exist."},
      {"OBJ face counting back too far", "obj", bytes_of("v 0 0 0\nv 1 0 0\nv 1 1 0\nf -1 -2 -4\n"),
       "A face in the OBJ refers to a vertex that does not exist."},
      {"OBJ face with reference 0", "obj", bytes_of("v 0 0 0\nv 1 0 0\nv 1 1 0\nf 0 1 2\n"),
       "A face in the OBJ refers to a vertex that does not exist."},
      {"OBJ without faces", "obj", bytes_of("v 0 0 0\n"), "The file contains no triangles."},
      {"PLY without format", "ply", bytes_of("ply\n" + xyz + "end_header\n"), "The PLY file has no format line."},
      {"PLY of an unknown format", "ply", bytes_of("ply\nformat binary_middle_endian 1.0\nend_header\n"),
       "The PLY file declares an unknown format."},
      {"PLY without end_header", "ply", bytes_of(ply_head(xyz)), "The PLY file has no end_header line."},
      {"PLY element without a count", "ply", bytes_of(ply_head("element vertex\nend_header\n")),
       "A PLY element line is malformed."},
      {"PLY element with a negative count", "ply", bytes_of(ply_head("element vertex -3\nend_header\n")),
       "A PLY element line is malformed."},
      {"PLY property first", "ply", bytes_of(ply_head("property float x\nend_header\n")),
       "A PLY property appears before any element."},
      {"PLY property type", "ply", bytes_of(ply_head("element vertex 1\nproperty float16 x\nend_header\n")),
       "A PLY property has an unknown type."},
      {"PLY list type", "ply", bytes_of(ply_head("element face 1\nproperty list uchar long vertex_indices\nend_header\n")),
       "A PLY list property has an unknown type."},
      {"PLY vertex without z", "ply",
       bytes_of(ply_head("element vertex 1\nproperty float x\nproperty float y\nend_header\n0 0\n")),
       "The PLY vertex element has no x, y, z properties."},
      {"PLY face past the vertices", "ply", bytes_of(ply_head(xyz + face + "end_header\n0 0 0\n1 0 0\n0 1 0\n3 0 1 3\n")),
       "A face in the PLY refers to a vertex that does not exist."},
      {"PLY face with a negative corner", "ply",
       bytes_of(ply_head(xyz + face + "end_header\n0 0 0\n1 0 0\n0 1 0\n3 0 1 -1\n")),
       "A face in the PLY refers to a vertex that does not exist."},
      {"PLY data stopping in a face", "ply", bytes_of(ply_head(xyz + face + "end_header\n0 0 0\n1 0 0\n0 1 0\n3 0 1\n")),
       "The PLY file ends early."},
      // A declared count far beyond the bytes is refused before anything is
      // reserved for it, instead of an allocation failure.
      {"PLY declaring a billion vertices in a few bytes", "ply",
       bytes_of("ply\nformat binary_little_endian 1.0\nelement vertex 1000000000\nproperty float x\nproperty float y\n"
                "property float z\nend_header\n\x01\x02\x03"),
       "The PLY file ends early."},
      {"ASCII PLY declaring more vertices than its text holds", "ply",
       bytes_of(ply_head("element vertex 4000000000\nproperty float x\nproperty float y\nproperty float z\n"
                         "end_header\n0 0 0\n")),
       "The PLY file ends early."},
      {"PLY with a word for a number", "ply", bytes_of(ply_head(xyz + "end_header\n0 0 zero\n1 0 0\n0 1 0\n")),
       "A PLY data value is malformed."},
  };
  for (const Refused& c : cases) {
    SCOPED_TRACE(c.name);
    auto mesh = read_mesh(c.bytes, c.format);
    // Stops here if the read succeeded, so the message is compared only for a refusal.
    ASSERT_FALSE(mesh.ok());
    EXPECT_EQ(mesh.message(), c.message);
  }
}

TEST(slicing_mesh, LimitSentences) {
  // 4000001 is the smallest count over the limit. The advice to decimate is there by default and
  // is left out when the second argument is true.
  EXPECT_EQ(limit_message(4000001), "The model has 4000001 triangles; the limit is 4000000. Decimate it first.");
  EXPECT_EQ(limit_message(5000000, true), "The model has 5000000 triangles; the limit is 4000000.");
}

}  // namespace
}  // namespace slicing
