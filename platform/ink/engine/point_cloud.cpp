#include "point_cloud.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace ink {

namespace {

double distance(const Point& a, const Point& b) { return std::hypot(a.x - b.x, a.y - b.y); }
double squared(const Point& a, const Point& b) {
  const double dx = a.x - b.x, dy = a.y - b.y;
  return dx * dx + dy * dy;
}

double pathLength(const Strokes& strokes) {
  double length = 0;
  for (const Stroke& stroke : strokes) {
    for (size_t i = 1; i < stroke.size(); ++i) length += distance(stroke[i - 1], stroke[i]);
  }
  return length;
}

// The points of one stroke evenly spaced along it, its ends included.
void resampleStroke(const Stroke& stroke, size_t count, std::array<Point, kCloudPoints>& out, size_t& next,
                    std::array<bool, kCloudPoints>& begins) {
  begins[next] = true;
  double length = 0;
  for (size_t i = 1; i < stroke.size(); ++i) length += distance(stroke[i - 1], stroke[i]);
  const double step = count > 1 ? length / static_cast<double>(count - 1) : 0;
  const size_t end = next + count;
  out[next++] = stroke.front();
  double carried = 0;
  for (size_t i = 1; i < stroke.size() && step > 0 && next < end; ++i) {
    Point from = stroke[i - 1];
    const Point& to = stroke[i];
    double segment = distance(from, to);
    while (carried + segment >= step && next < end) {
      const double t = (step - carried) / segment;
      from = {from.x + t * (to.x - from.x), from.y + t * (to.y - from.y)};
      out[next++] = from;
      segment = distance(from, to);
      carried = 0;
    }
    carried += segment;
  }
  while (next < end) out[next++] = stroke.back();
}

// kCloudPoints points spread over the strokes by their length, but at least a few on every stroke, so
// that the dots of i, j, ! and ? are seen. A dot (smaller than dotSide) takes those few only, however
// long its scribble, so that the two dots of a colon weigh alike; marks of dots alone share evenly.
std::array<Point, kCloudPoints> resample(const Strokes& strokes, double dotSide, std::array<bool, kCloudPoints>& begins) {
  constexpr size_t kLeastPerStroke = 5;
  std::array<Point, kCloudPoints> result{};
  begins.fill(false);
  std::vector<const Stroke*> drawn;
  for (const Stroke& stroke : strokes) {
    if (!stroke.empty()) drawn.push_back(&stroke);
  }
  if (drawn.empty()) return result;
  if (drawn.size() * kLeastPerStroke > kCloudPoints) drawn.resize(kCloudPoints / kLeastPerStroke);
  std::vector<double> shares;
  for (const Stroke* stroke : drawn) {
    const Box box = boundsOf(*stroke);
    shares.push_back(std::max(box.width(), box.height()) < dotSide ? 0 : pathLength({*stroke}));
  }
  double total = 0;
  for (double share : shares) total += share;
  if (!(total > 0) || !std::isfinite(total)) {  // no length to go by, or one too long to add up
    std::fill(shares.begin(), shares.end(), 1.0);
    total = static_cast<double>(shares.size());
  }
  const size_t spare = kCloudPoints - drawn.size() * kLeastPerStroke;
  size_t next = 0;
  double walked = 0;  // shares of the strokes already resampled
  for (size_t s = 0; s < drawn.size(); ++s) {
    // Spare points handed out by the cumulated share, so that they add up exactly.
    const auto upTo = [&](double at) { return static_cast<size_t>(std::lround(spare * at / total)); };
    size_t count = kLeastPerStroke + upTo(walked + shares[s]) - upTo(walked);
    // Never more than the strokes still to come leave room for.
    count = std::min(count, kCloudPoints - next - (drawn.size() - s - 1) * kLeastPerStroke);
    if (s + 1 == drawn.size()) count = kCloudPoints - next;
    resampleStroke(*drawn[s], count, result, next, begins);
    walked += shares[s];
  }
  return result;
}

// The squared distance from p to the stretch that point j of the cloud stands for.
double squaredToStretch(const Point& p, const PointCloud& cloud, size_t j) {
  return std::min(squaredToSegment(p, cloud.before[j], cloud.points[j]), squaredToSegment(p, cloud.points[j], cloud.after[j]));
}

// One greedy pass: every point of a, from start on, takes the nearest point of b still free; earlier
// matches weigh more, since they had more choice.
double greedyPass(const PointCloud& a, const PointCloud& b, int start, double bound) {
  std::array<bool, kCloudPoints> taken{};
  double sum = 0;
  for (int k = 0; k < kCloudPoints; ++k) {
    const Point& p = a.points[static_cast<size_t>((start + k) % kCloudPoints)];
    double nearest = std::numeric_limits<double>::max();
    double reach = std::numeric_limits<double>::max();  // sqrt(nearest): a stretch beyond it is no nearer
    int chosen = 0;
    for (size_t j = 0; j < kCloudPoints; ++j) {
      if (taken[j]) continue;
      const double far = reach + b.radius[j];
      if (squared(p, b.points[j]) >= far * far) continue;
      const double d = squaredToStretch(p, b, j);
      if (d < nearest) {
        nearest = d;
        reach = std::sqrt(d);
        chosen = static_cast<int>(j);
      }
    }
    taken[static_cast<size_t>(chosen)] = true;
    sum += (1.0 - static_cast<double>(k) / kCloudPoints) * std::sqrt(nearest);
    if (sum >= bound) return bound;
  }
  return sum;
}

// Drops the points closer than step to the last one kept, so that a shaky hand or a mouse's pixel steps
// do not lengthen a stroke.
Strokes steadied(const Strokes& strokes, double step) {
  Strokes result;
  for (const Stroke& stroke : strokes) {
    if (stroke.empty()) continue;
    result.push_back({stroke.front()});
    for (size_t i = 1; i < stroke.size(); ++i) {
      if (distance(result.back().back(), stroke[i]) >= step || i + 1 == stroke.size()) result.back().push_back(stroke[i]);
    }
  }
  return result;
}

}  // namespace

PointCloud makeCloud(const Strokes& strokes, double minSide) {
  constexpr double kSteadyStep = 0.03;  // of the character's size
  // A stroke smaller than this part of the character, or of a mark's least side, is a dot.
  constexpr double kDotSide = 0.15;
  constexpr double kDotOfMark = 0.8;
  const Box box = boundsOf(strokes);
  const double side = std::max({box.width(), box.height(), minSide});
  PointCloud cloud;
  std::array<bool, kCloudPoints> begins{};
  cloud.points = resample(steadied(strokes, kSteadyStep * side), std::max(kDotSide * side, kDotOfMark * minSide), begins);
  Point centre;
  for (const Point& p : cloud.points) {
    centre.x += p.x / kCloudPoints;
    centre.y += p.y / kCloudPoints;
  }
  const double scale = side > 0 ? 1 / side : 1;
  for (Point& p : cloud.points) p = {(p.x - centre.x) * scale, (p.y - centre.y) * scale};
  const auto midway = [](const Point& a, const Point& b) { return Point{(a.x + b.x) / 2, (a.y + b.y) / 2}; };
  for (size_t i = 0; i < kCloudPoints; ++i) {
    const Point& p = cloud.points[i];
    cloud.before[i] = begins[i] ? p : midway(cloud.points[i - 1], p);
    cloud.after[i] = i + 1 == kCloudPoints || begins[i + 1] ? p : midway(p, cloud.points[i + 1]);
    cloud.radius[i] = std::sqrt(std::max(squared(p, cloud.before[i]), squared(p, cloud.after[i])));
  }
  return cloud;
}

double matchingDistance(const PointCloud& a, const PointCloud& b, double bound) {
  constexpr double kWeights = (kCloudPoints + 1) / 2.0;  // the sum of the weights of one pass
  constexpr int kStartStep = 6;                           // about the square root of the point count
  double best = bound * kWeights;
  for (int start = 0; start < kCloudPoints; start += kStartStep) {
    best = std::min(best, greedyPass(a, b, start, best));
    best = std::min(best, greedyPass(b, a, start, best));
  }
  return best / kWeights;
}

double nearestPointDistance(const PointCloud& a, const PointCloud& b, double bound) {
  // Every other point is enough for a first choice.
  constexpr size_t kStep = 2;
  constexpr double kCount = 2 * kCloudPoints / kStep;
  const double most = bound * kCount;
  double sum = 0;
  std::array<double, kCloudPoints> fromB;
  fromB.fill(std::numeric_limits<double>::max());
  for (size_t i = 0; i < kCloudPoints; i += kStep) {
    double nearest = std::numeric_limits<double>::max();
    for (size_t j = 0; j < kCloudPoints; j += kStep) {
      const double d = squared(a.points[i], b.points[j]);
      nearest = std::min(nearest, d);
      fromB[j] = std::min(fromB[j], d);
    }
    sum += std::sqrt(nearest);
    if (sum >= most) return bound;
  }
  for (size_t j = 0; j < kCloudPoints; j += kStep) sum += std::sqrt(fromB[j]);
  return sum / kCount;
}

}  // namespace ink
