/*
 * Joins open subpaths end to end into longer chains. join_paths collects the objects' subpaths in
 * world coordinates, sets closed ones aside, passes the open ones to join_pieces and replaces the
 * sources with one combined object. join_pieces grows a chain greedily from each piece still
 * unused, first at its end and then at its start. The shared `used` list puts each piece in
 * exactly one chain, so the input order can decide which pieces meet.
 */
#include "zarvik-editor/cutting/join.h"

#include <algorithm>
#include <cmath>

#include "../edit/document_ops.h"
#include "result.h"
#include "zarvik-core/geom/object_paths.h"
#include "zarvik-core/geom/path.h"

namespace cutting {
namespace {

double distance(model::Point a, model::Point b) { return std::hypot(a.x - b.x, a.y - b.y); }

// Handles swap along with the anchor order, so the curve keeps its shape when walked the other
// way.
void reverse(model::SubPath& sp) {
  std::reverse(sp.anchors.begin(), sp.anchors.end());
  for (auto& a : sp.anchors) std::swap(a.handle_in, a.handle_out);
}

struct Match {
  std::size_t piece = 0;
  bool at_end = false;  // matched by its end point
};

// The unused piece with an end nearest `p` within `t`: the start wins when
// equally near, the earlier piece on a tie.
std::optional<Match> nearest(const std::vector<model::SubPath>& pieces, const std::vector<bool>& used,
                             model::Point p, double t) {
  std::optional<Match> best;
  double best_d = 0;
  for (std::size_t i = 0; i < pieces.size(); ++i) {
    if (used[i]) continue;
    const double ds = distance(pieces[i].anchors.front().point, p);
    const double de = distance(pieces[i].anchors.back().point, p);
    const bool at_end = de < ds;
    const double d = at_end ? de : ds;
    if (d <= t && (!best || d < best_d)) {
      best = Match{i, at_end};
      best_d = d;
    }
  }
  return best;
}

// `next` continues `chain` from its last anchor.
void append(model::SubPath& chain, model::SubPath next, double t) {
  auto first = next.anchors.begin();
  // Meeting anchors merge into one at the chain's own point, and only the outgoing handle comes
  // from `next`. Chain (0,0)-(10,0) plus (10,0)-(20,0) gives three anchors, not four.
  if (distance(chain.anchors.back().point, first->point) <= t) {
    chain.anchors.back().handle_out = first->handle_out;
    ++first;
  }
  chain.anchors.insert(chain.anchors.end(), first, next.anchors.end());
}

}  // namespace

Chains join_pieces(std::vector<model::SubPath> pieces, double t) {
  // A NaN or negative tolerance becomes 0, which joins only ends that coincide exactly.
  t = std::isnan(t) ? 0.0 : std::max(t, 0.0);
  // nearest() and append() read front() and back(), so no empty piece may get past here.
  std::erase_if(pieces, [](const model::SubPath& sp) { return sp.anchors.empty(); });
  Chains out;
  std::vector<bool> used(pieces.size(), false);
  for (std::size_t start = 0; start < pieces.size(); ++start) {
    if (used[start]) continue;
    used[start] = true;
    model::SubPath chain = pieces[start];
    auto grow = [&] {
      while (auto m = nearest(pieces, used, chain.anchors.back().point, t)) {
        used[m->piece] = true;
        model::SubPath next = pieces[m->piece];
        if (m->at_end) reverse(next);
        append(chain, std::move(next), t);
      }
    };
    grow();
    // At the start: grow the reversed chain at its end, then turn it back.
    reverse(chain);
    grow();
    reverse(chain);
    // A single anchor would always meet itself, hence the size check. On closing, the duplicate
    // last anchor goes and its incoming handle moves to the first.
    if (chain.anchors.size() > 2 && distance(chain.anchors.front().point, chain.anchors.back().point) <= t) {
      chain.anchors.front().handle_in = chain.anchors.back().handle_in;
      chain.anchors.pop_back();
      chain.closed = true;
      ++out.closed;
    }
    out.chains.push_back(std::move(chain));
  }
  return out;
}

std::optional<Joined> join_paths(model::Document& doc, const std::vector<std::uint64_t>& ids, double tolerance) {
  const std::vector<std::uint64_t> found = existing_once(doc, ids);
  std::vector<model::SubPath> pieces, closed;
  for (std::uint64_t id : found) {
    const model::Object& o = *edit::find_object(doc, id);
    model::VectorPath p = object_paths::geometry_vector_path(o.geometry);
    path::apply_affine(p, object_paths::world_transform(o));
    for (auto& sp : p.subpaths) {
      if (sp.anchors.empty()) continue;
      (sp.closed ? closed : pieces).push_back(std::move(sp));
    }
  }
  // With nothing open to join, the document is still untouched here.
  if (pieces.empty()) return std::nullopt;
  Joined joined;
  joined.pieces = static_cast<std::uint32_t>(pieces.size());
  Chains chains = join_pieces(std::move(pieces), tolerance);
  joined.chains = static_cast<std::uint32_t>(chains.chains.size());
  joined.closed = chains.closed;
  model::VectorPath result{std::move(chains.chains)};
  result.subpaths.insert(result.subpaths.end(), closed.begin(), closed.end());
  // A copy, because the document that holds this object is passed along with it to be changed.
  const model::Object first = *edit::find_object(doc, found.front());
  joined.id = replace_by_result(doc, "Joined", std::move(result), first, found);
  return joined;
}

std::string joined_json(const Joined& j) {
  return "{\"id\":" + std::to_string(j.id) + ",\"pieces\":" + std::to_string(j.pieces) +
         ",\"chains\":" + std::to_string(j.chains) + ",\"closed\":" + std::to_string(j.closed) + "}";
}

}  // namespace cutting
