#pragma once
// Characters as clouds of points: the strokes resampled to a fixed number of points spaced evenly
// along their joined length, centred on their centroid and scaled to a unit box. Neither the order nor
// the direction of the strokes matters to the distances between clouds.
#include <array>

#include "ink_geometry.h"

namespace ink {

constexpr int kCloudPoints = 32;

struct PointCloud {
  std::array<Point, kCloudPoints> points{};
  // Each point stands for the stretch of its stroke halfway to its neighbours: from `before` to `after`
  // (the point itself where the stroke ends), so that clouds sampled at other phases along the same
  // curve still lie close.
  std::array<Point, kCloudPoints> before{};
  std::array<Point, kCloudPoints> after{};
  std::array<double, kCloudPoints> radius{};  // the farther end of the stretch from the point
};

// minSide keeps tiny marks (dots, commas) tiny: the scale divides by the larger side of the
// bounding box, but by no less than minSide.
PointCloud makeCloud(const Strokes& strokes, double minSide);

// Greedy weighted matching of the two clouds from several start points, both ways: the mean distance of
// matched points, in units of the unit box. Gives up (answers at least `bound`) once it cannot beat it.
double matchingDistance(const PointCloud& a, const PointCloud& b, double bound);

// Mean distance of every point to the nearest point of the other cloud, both ways: a cheap lower-quality
// distance used to choose which clouds deserve the matching. Gives up (answers at least `bound`) once it
// cannot beat it.
double nearestPointDistance(const PointCloud& a, const PointCloud& b, double bound);

}  // namespace ink
