#pragma once
// Tells which Latin characters one group of strokes resembles: the group's point cloud is compared with
// the clouds of every template, each also slanted to the left and right, first cheaply, then by
// matching for the closest few.
#include <cstddef>
#include <vector>

#include "ink_geometry.h"
#include "point_cloud.h"
#include "stroke_directions.h"

namespace ink {

struct CharacterMatch {
  char16_t text = 0;
  double distance = 0;  // of the shapes, in units of the unit box
  double top = 0;       // where the matched template lies on its line (line units, see stroke_paths.h)
  double bottom = 0;
};

struct ClassifyOptions {
  double lineUnit = 0;      // the height of a capital in the writing (for the size of tiny marks); 0: unknown
  double slantPenalty = 0;  // added per unit of slant (tangent) a template needs to fit
  std::size_t matched = 40;  // how many template variants, the closest by nearest points, are matched in full
};

class LatinClassifier {
public:
  static const LatinClassifier& instance();

  // One entry per character, closest first, cut where the distance grows far beyond the best; none when
  // the strokes resemble no character.
  std::vector<CharacterMatch> classify(const Strokes& strokes, const ClassifyOptions& options) const;

private:
  LatinClassifier();
  void rescoreByDirections(const Strokes& strokes, const std::vector<bool>& offered, double bound,
                           std::vector<CharacterMatch>& best) const;

  struct Variant {
    std::size_t character = 0;  // index into characters_
    double slant = 0;      // tangent of the slant given to the template
    PointCloud cloud;
    double top = 0;
    double bottom = 0;
    std::size_t dots = 0;
    std::size_t ends = 0;  // stroke ends touching no other ink
    StrokeDirections directions;
  };
  std::vector<char16_t> characters_;
  std::vector<std::size_t> mostStrokes_;  // per character, of its allographs
  std::vector<std::vector<std::size_t>> variantsOf_;  // per character, into variants_
  std::vector<Variant> variants_;
};

}  // namespace ink
