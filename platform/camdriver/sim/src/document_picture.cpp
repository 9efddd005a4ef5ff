/*
 * Draws the scene from simple shapes into an RGB buffer. renderDocument copies the still page from
 * a cache of one size, letting renderPage redraw it when the size changes, and then paints the
 * stopwatch on its own copy. Later shapes cover earlier ones, so the order of the drawing calls
 * decides what lies on top. Positions and sizes are derived from width and height in integers, and
 * watchOn gives the page and the stopwatch the same place for the watch.
 */
#include "document_picture.h"

#include <algorithm>
#include <cmath>
#include <mutex>

namespace camsim {
namespace {

struct Rgb {
  std::uint8_t r, g, b;
};

constexpr Rgb kDesk{96, 74, 58};
constexpr Rgb kPaper{236, 232, 222};
constexpr Rgb kInk{38, 38, 46};
constexpr Rgb kBlue{40, 80, 170};
constexpr Rgb kRed{180, 50, 40};
constexpr Rgb kWatch{28, 30, 34};
constexpr Rgb kDisplay{150, 196, 150};
constexpr Rgb kDigit{20, 40, 20};
constexpr Rgb kMagnet{200, 30, 30};

// Segments a..g of the digits 0-9 (bit 0 = a, the top; clockwise; g the middle).
constexpr std::uint8_t kSegments[10] = {0x3F, 0x06, 0x5B, 0x4F, 0x66, 0x6D, 0x7D, 0x07, 0x7F, 0x6F};

// The stopwatch lies at the page's lower right.
struct Watch {
  int cx, cy, radius;
};
// Starts from the page's right and bottom edges as renderPage sets them, then leaves a small gap.
// For 1024 x 768 the radius is 85 and the centre (812, 639), so the watch ends at x 897 and y 724
// while the page ends at 922 and 749.
Watch watchOn(int width, int height) {
  const int radius = height / 9;
  return {width - width / 10 - radius - width / 40, height - height / 40 - radius - height / 30, radius};
}

// A pixel buffer that starts out black. Shapes may reach over the edges: fill clips its rectangle
// beforehand, disc and ring test each pixel.
class Canvas {
public:
  Canvas(int width, int height) : width_(width), height_(height), pixels_(std::size_t(width) * height * 3) {}

  // x1 and y1 are exclusive. A rectangle wholly outside ends up with its start at or past its end,
  // and the loops draw nothing.
  void fill(int x0, int y0, int x1, int y1, Rgb c) {
    x0 = std::max(x0, 0), y0 = std::max(y0, 0), x1 = std::min(x1, width_), y1 = std::min(y1, height_);
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) put(x, y, c);
  }

  void disc(int cx, int cy, int radius, Rgb c) {
    for (int y = cy - radius; y <= cy + radius; ++y)
      for (int x = cx - radius; x <= cx + radius; ++x)
        if ((x - cx) * (x - cx) + (y - cy) * (y - cy) <= radius * radius) putClipped(x, y, c);
  }

  // The thickness counts inwards from radius. Squared distances are compared, which needs no
  // square root.
  void ring(int cx, int cy, int radius, int thickness, Rgb c) {
    const int inner = (radius - thickness) * (radius - thickness), outer = radius * radius;
    for (int y = cy - radius; y <= cy + radius; ++y)
      for (int x = cx - radius; x <= cx + radius; ++x) {
        const int d = (x - cx) * (x - cx) + (y - cy) * (y - cy);
        if (d <= outer && d > inner) putClipped(x, y, c);
      }
  }

  // Stamps small squares along the line. There are more steps than pixels along the longer axis,
  // so no gaps appear, and at least one step, so a line of no length does not divide by zero.
  void line(double x0, double y0, double x1, double y1, int thickness, Rgb c) {
    const int steps = static_cast<int>(std::max(std::abs(x1 - x0), std::abs(y1 - y0))) + 1;
    for (int i = 0; i <= steps; ++i) {
      const int x = static_cast<int>(x0 + (x1 - x0) * i / steps), y = static_cast<int>(y0 + (y1 - y0) * i / steps);
      fill(x - thickness / 2, y - thickness / 2, x - thickness / 2 + thickness, y - thickness / 2 + thickness, c);
    }
  }

  std::vector<std::uint8_t>& pixels() { return pixels_; }

private:
  // Does no bounds check: callers must have clipped x and y.
  void put(int x, int y, Rgb c) {
    std::uint8_t* p = &pixels_[(std::size_t(y) * width_ + x) * 3];
    p[0] = c.r, p[1] = c.g, p[2] = c.b;
  }
  void putClipped(int x, int y, Rgb c) {
    if (x >= 0 && y >= 0 && x < width_ && y < height_) put(x, y, c);
  }

  int width_, height_;
  std::vector<std::uint8_t> pixels_;
};

// Words of printed text: runs of letter-sized strokes with spaces, the same on every frame.
void textLine(Canvas& canvas, int x0, int x1, int y, int size, std::uint32_t seed) {
  int x = x0;
  while (x < x1) {
    // The unsigned arithmetic wraps, so a seed gives the same words on every call. The higher bits
    // are used because the low bits of such a generator repeat after a few steps.
    seed = seed * 1103515245u + 12345u;
    const int letters = 2 + static_cast<int>((seed >> 16) % 8);
    for (int i = 0; i < letters && x + size / 2 < x1; ++i) {
      seed = seed * 1103515245u + 12345u;
      const bool tall = ((seed >> 20) & 3) == 0;
      // Tall and small letters share the baseline. With size 12 a small one fills y + 4 to y + 12
      // and is 6 wide; the next starts 9 further on, leaving 3 between them.
      canvas.fill(x, y + (tall ? 0 : size / 3), x + size / 2, y + size, kInk);
      x += size * 3 / 4;
    }
    x += size;
  }
}

// The still part of the picture: desk, page, heading, text and a drawing.
std::vector<std::uint8_t> renderPage(int width, int height) {
  Canvas canvas(width, height);
  canvas.fill(0, 0, width, height, kDesk);
  const int left = width / 10, right = width - width / 10, top = height / 8, bottom = height - height / 40;
  canvas.fill(left, top, right, bottom, kPaper);
  // At least 3, so that a letter's width and the gap after it are still one pixel each.
  const int margin = width / 20, size = std::max(height / 60, 3);
  const int textLeft = left + margin, textRight = right - margin;
  textLine(canvas, textLeft, textLeft + (textRight - textLeft) / 2, top + margin / 2, size * 2, 7u);
  int y = top + margin / 2 + size * 4;
  // Each row has its own seed and so its own words; the ninth stops after a third of the width,
  // like the end of a paragraph. y leaves the loop below the last row, where the drawing's
  // position starts from.
  for (int row = 0; row < 9; ++row, y += size * 2)
    textLine(canvas, textLeft, row == 8 ? textLeft + (textRight - textLeft) / 3 : textRight, y, size, 100u + row);
  // A round magnet holds the page at its centre, with a little clear paper around it.
  const int magnet = markRadius(width, height);
  // Must come after the text, which it clears away around the magnet: for a height of 768 the
  // magnet's radius is 32 and the clearing's 40.
  canvas.disc(width / 2, height / 2, magnet * 5 / 4, kPaper);
  canvas.disc(width / 2, height / 2, magnet, kMagnet);
  // A drawing on the left: a house under a sun; a bar chart on the right.
  const int drawingTop = y + size * 2, drawingHeight = bottom - margin - drawingTop;
  // On a page with too little room below the text, the drawing is left out; drawingHeight can even
  // be negative here.
  if (drawingHeight < 4 * size) return canvas.pixels();
  const int houseLeft = textLeft, houseWidth = drawingHeight, baseY = drawingTop + drawingHeight;
  const int roofY = drawingTop + drawingHeight / 3;
  canvas.line(houseLeft, roofY, houseLeft + houseWidth / 2, drawingTop, 3, kRed);
  canvas.line(houseLeft + houseWidth / 2, drawingTop, houseLeft + houseWidth, roofY, 3, kRed);
  canvas.line(houseLeft, roofY, houseLeft + houseWidth, roofY, 3, kBlue);
  canvas.line(houseLeft, roofY, houseLeft, baseY, 3, kBlue);
  canvas.line(houseLeft + houseWidth, roofY, houseLeft + houseWidth, baseY, 3, kBlue);
  canvas.line(houseLeft, baseY, houseLeft + houseWidth, baseY, 3, kBlue);
  canvas.ring(houseLeft + houseWidth + houseWidth / 4, drawingTop + drawingHeight / 6, drawingHeight / 8, 3, kRed);
  const int chartLeft = houseLeft + houseWidth * 3 / 2;
  const Watch watch = watchOn(width, height);
  // Five bars, each followed by a gap of its own width, take ten widths between the chart's left
  // edge and the watch. For 1024 x 768 that is (812 - 85 - 24 - 586) / 10 = 11.
  const int barWidth = std::max((watch.cx - watch.radius - size * 2 - chartLeft) / 10, 2);
  const int bars[5] = {40, 75, 55, 90, 65};
  for (int i = 0; i < 5; ++i) {
    const int x = chartLeft + i * barWidth * 2;
    // bars holds percentages of drawingHeight: 40 of 289 pixels gives a bar 115 high.
    canvas.fill(x, baseY - drawingHeight * bars[i] / 100, x + barWidth, baseY, i % 2 ? kBlue : kRed);
  }
  canvas.line(chartLeft - size, baseY, chartLeft + 10 * barWidth, baseY, 2, kInk);
  return canvas.pixels();
}

// value must be 0 to 9, as it indexes kSegments directly.
void digit(Canvas& canvas, int x, int y, int w, int h, int value) {
  const int t = std::max(w / 5, 2), half = y + h / 2;
  const std::uint8_t segments = kSegments[value];
  if (segments & 0x01) canvas.fill(x, y, x + w, y + t, kDigit);
  if (segments & 0x02) canvas.fill(x + w - t, y, x + w, half, kDigit);
  if (segments & 0x04) canvas.fill(x + w - t, half, x + w, y + h, kDigit);
  if (segments & 0x08) canvas.fill(x, y + h - t, x + w, y + h, kDigit);
  if (segments & 0x10) canvas.fill(x, half, x + t, y + h, kDigit);
  if (segments & 0x20) canvas.fill(x, y, x + t, half, kDigit);
  if (segments & 0x40) canvas.fill(x, half - t / 2, x + w, half - t / 2 + t, kDigit);
}

// A stopwatch at the page's lower right: six digits of the frame number, a hand one step per frame.
void stopwatch(Canvas& canvas, int width, int height, std::uint32_t frame) {
  // Bound by position, so the names depend on the member order in Watch.
  const auto [cx, cy, radius] = watchOn(width, height);
  canvas.disc(cx, cy, radius, kWatch);
  canvas.disc(cx, cy, radius * 7 / 8, kPaper);
  // Sixty frames make one turn from the top. Frame 15 gives 90 degrees, pointing right; the cosine
  // is subtracted below because y grows downwards.
  const double angle = (frame % 60) * 6.0 * 3.14159265358979 / 180.0;
  canvas.line(cx, cy, cx + std::sin(angle) * radius * 0.8, cy - std::cos(angle) * radius * 0.8,
              std::max(radius / 20, 2), kRed);
  const int digitWidth = radius / 5, digitHeight = radius / 3, gap = digitWidth / 3;
  const int displayWidth = 6 * (digitWidth + gap) + gap, displayLeft = cx - displayWidth / 2;
  const int displayTop = cy + radius / 4;
  // Painted after the hand, so the digits stay readable when the hand points down.
  canvas.fill(displayLeft, displayTop, displayLeft + displayWidth, displayTop + digitHeight + 2 * gap, kDisplay);
  // Keeps six digits, so frame 1000000 shows 000000 again. The loop fills them from the right:
  // frame 42 puts 2 in place 5, 4 in place 4 and zeros before them.
  std::uint32_t value = frame % 1000000;
  for (int i = 5; i >= 0; --i, value /= 10)
    digit(canvas, displayLeft + gap + i * (digitWidth + gap), displayTop + gap, digitWidth, digitHeight,
          static_cast<int>(value % 10));
  canvas.disc(cx, cy, 4, kWatch);
}

}  // namespace

// Depends on the height alone: 32 for 768 rows, and at least 2.
int markRadius(int, int height) { return std::max(height / 24, 2); }

const std::uint8_t* deskColour() {
  static const std::uint8_t desk[3] = {kDesk.r, kDesk.g, kDesk.b};
  return desk;
}

std::vector<std::uint8_t> renderDocument(int width, int height, std::uint32_t frame) {
  // The page stays the same: drawn once per size, then only the stopwatch changes.
  static std::mutex mutex;
  // Zero matches no real picture size, so the first call draws the page. Callers that alternate
  // between two sizes redraw it each time.
  static int cachedWidth = 0, cachedHeight = 0;
  static std::vector<std::uint8_t> cached;
  Canvas canvas(width, height);
  {
    // Held during the copy too, as another thread may replace cached for a different size. The
    // stopwatch is drawn on the private copy after the lock is released.
    std::lock_guard<std::mutex> lock(mutex);
    if (cachedWidth != width || cachedHeight != height) {
      cached = renderPage(width, height);
      cachedWidth = width, cachedHeight = height;
    }
    canvas.pixels() = cached;
  }
  stopwatch(canvas, width, height, frame);
  // pixels returns a reference, so without the move the whole picture would be copied once more.
  return std::move(canvas.pixels());
}

}  // namespace camsim
