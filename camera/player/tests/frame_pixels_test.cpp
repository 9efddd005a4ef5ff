// The shared pictures beside the hand-over block: the page takes the published picture in place, only
// for the frame it was decoded from, and the player never writes into a picture that anybody still holds
// or that is published, so a picture shown is never torn and never changes under its reader.
#include <gtest/gtest.h>

#include <signal.h>

#include <QImage>
#include <atomic>
#include <chrono>
#include <cstring>
#include <memory>
#include <thread>
#include <vector>

#include "child_process.h"
#include "winsys/handles.h"
#include "winsys/section.h"
#include "zamo_frame_pixels.h"

using namespace zamoprotocol;

namespace {

constexpr std::int32_t kJpegBytes = 5000;

// A picture of one colour, decoded (so to say) into a reserved slot and published for a frame.
QImage publishColour(FramePixels& writer, QRgb colour, std::int32_t jpegBytes = kJpegBytes, QSize size = QSize(4, 3)) {
  QImage picture = writer.reserve(size);
  if (picture.isNull()) return picture;
  picture.fill(colour);
  EXPECT_TRUE(writer.publish(picture, jpegBytes));
  return picture;
}

bool allOf(const QImage& picture, QRgb colour) {
  for (int y = 0; y < picture.height(); ++y)
    for (int x = 0; x < picture.width(); ++x)
      if (picture.pixel(x, y) != colour) return false;
  return true;
}

// Writes the section's first header word (the publication) as a broken or foreign writer could.
void forgePublication(std::uint64_t value) {
  HANDLE section = OpenFileMappingA(FILE_MAP_ALL_ACCESS, FALSE, kFramePixelsSection);
  ASSERT_NE(section, nullptr);
  auto* view = static_cast<std::uint64_t*>(MapViewOfFile(section, FILE_MAP_ALL_ACCESS, 0, 0, 65536));
  ASSERT_NE(view, nullptr);
  __atomic_store_n(view, value, __ATOMIC_SEQ_CST);
  UnmapViewOfFile(view);
  CloseHandle(section);
}

TEST(FramePixels, ThePageTakesThePublishedPictureInPlaceForItsFrameOnly) {
  FramePixelsReader reader;
  EXPECT_TRUE(reader.take(kJpegBytes).isNull()) << "no section yet";

  FramePixels writer;
  EXPECT_TRUE(reader.take(kJpegBytes).isNull()) << "nothing published yet";
  const QImage written = publishColour(writer, qRgb(10, 20, 30));
  ASSERT_FALSE(written.isNull());
  const QImage taken = reader.take(kJpegBytes);
  ASSERT_EQ(taken.size(), QSize(4, 3));
  EXPECT_EQ(taken.format(), QImage::Format_RGB32);
  EXPECT_TRUE(allOf(taken, qRgb(10, 20, 30)));
  EXPECT_NE(taken.constBits(), written.constBits()) << "the page's own view of the slot";
  EXPECT_TRUE(reader.take(kJpegBytes + 1).isNull()) << "a picture of another frame is not taken";

  writer.publishNone();
  EXPECT_TRUE(reader.take(kJpegBytes).isNull()) << "the latest frame has no picture: the page decodes";
}

// The player decodes into free slots only: neither the published picture nor one the page or the player
// still holds is written, however many frames come while the page keeps its picture.
TEST(FramePixels, HeldAndPublishedPicturesAreNeverWritten) {
  FramePixels writer;
  FramePixelsReader reader;
  publishColour(writer, qRgb(1, 1, 1));
  const QImage kept = reader.take(kJpegBytes);
  ASSERT_FALSE(kept.isNull());
  QImage playerLatest;
  for (int frame = 2; frame < 40; ++frame) {
    SCOPED_TRACE(frame);
    // The player keeps its latest picture, as the source does; the one before it goes.
    playerLatest = publishColour(writer, qRgb(frame, frame, frame));
    ASSERT_FALSE(playerLatest.isNull()) << "a free slot for every frame";
    EXPECT_TRUE(allOf(kept, qRgb(1, 1, 1))) << "the page's picture stays as it was taken";
  }
  // Every slot held: the player is told so instead of being handed a slot in use.
  std::vector<QImage> held;
  for (QImage picture = writer.reserve(QSize(4, 3)); !picture.isNull(); picture = writer.reserve(QSize(4, 3)))
    held.push_back(picture);
  EXPECT_EQ(held.size(), static_cast<std::size_t>(kFramePixelsSlots - 2)) << "all but the page's and the published";
  held.clear();
  EXPECT_FALSE(writer.reserve(QSize(4, 3)).isNull()) << "a slot let go is free again";
}

// A page taking pictures while the player decodes and publishes frame after frame at full speed: every
// picture the page gets is one frame whole (one colour throughout), and stays so while the page keeps it.
// The player goes on until the page has taken its pictures, however the two threads are scheduled.
TEST(FramePixels, APictureTakenIsNeverTornNorChangedWhileThePlayerGoesOn) {
  FramePixels writer;
  FramePixelsReader reader;
  constexpr int kFrames = 3000;
  constexpr int kPictures = 200;
  const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  std::atomic<int> taken{0};
  std::atomic<bool> playing{true};
  int frames = 0;
  std::thread player([&] {
    QImage latest;
    for (frames = 1; frames <= kFrames || taken.load() < kPictures; ++frames) {
      if (std::chrono::steady_clock::now() > giveUp) break;
      QImage picture = writer.reserve(QSize(64, 48));
      if (picture.isNull()) continue;  // every slot held for the moment: this frame is not shared
      picture.fill(qRgb(frames % 256, (frames / 256) % 256, 7));
      writer.publish(picture, kJpegBytes);
      latest = picture;
    }
    playing = false;
  });
  int torn = 0, changed = 0;
  QImage previous;
  QRgb previousColour = 0;
  while (playing.load()) {
    const QImage picture = reader.take(kJpegBytes);
    if (picture.isNull()) continue;
    ++taken;
    const QRgb colour = picture.pixel(0, 0);
    if (!allOf(picture, colour)) ++torn;
    if (!previous.isNull() && !allOf(previous, previousColour)) ++changed;
    previous = picture;
    previousColour = colour;
  }
  player.join();
  EXPECT_GE(taken.load(), kPictures);
  EXPECT_GT(frames, kFrames);
  EXPECT_EQ(torn, 0);
  EXPECT_EQ(changed, 0);
}

// Pages that die holding a picture, reaped at once or left unreaped for a while: their slots come back
// to the player, which goes on finding a free slot for every frame.
TEST(FramePixels, ASlotHeldByAPageThatDiedIsFreeAgain) {
  struct Case {
    const char* what;
    bool reaped;
  };
  for (const Case& c : {Case{"pages reaped", true}, Case{"pages not reaped yet", false}}) {
    SCOPED_TRACE(c.what);
    FramePixels writer;
    QImage playerLatest;
    std::vector<std::unique_ptr<testenv::ChildProcess>> pages;
    for (int page = 1; page <= kFramePixelsSlots - 1; ++page) {
      playerLatest = publishColour(writer, qRgb(page, page, page));
      ASSERT_FALSE(playerLatest.isNull());
      // The page takes the frame's picture and dies holding it.
      pages.push_back(std::make_unique<testenv::ChildProcess>([](testenv::ChildProcess::Channel&) {
        FramePixelsReader reader;
        const QImage held = reader.take(kJpegBytes);
        if (held.isNull()) return 1;
        raise(SIGKILL);
        return 2;
      }));
      EXPECT_FALSE(pages.back()->channel().await()) << "the page died without a word";
      if (c.reaped) {
        EXPECT_EQ(pages.back()->wait(), 128 + SIGKILL);
      }
    }
    for (int frame = 0; frame < 20; ++frame) {
      SCOPED_TRACE(frame);
      playerLatest = publishColour(writer, qRgb(100 + frame, 0, 0));
      EXPECT_FALSE(playerLatest.isNull()) << "a free slot for the frame";
    }
    // A page that lives keeps its picture as before.
    FramePixelsReader living;
    const QImage kept = living.take(kJpegBytes);
    ASSERT_FALSE(kept.isNull());
    for (int frame = 0; frame < 20; ++frame) publishColour(writer, qRgb(0, frame, 0));
    EXPECT_TRUE(allOf(kept, qRgb(119, 0, 0)));
  }
}

TEST(FramePixels, ImpossiblePicturesArePublishedAsNone) {
  FramePixels writer;
  FramePixelsReader reader;
  EXPECT_TRUE(writer.reserve(QSize(kFramePixelsMaxWidth + 1, 16)).isNull()) << "wider than a slot";
  EXPECT_TRUE(writer.reserve(QSize(16, kFramePixelsMaxHeight + 1)).isNull()) << "taller than a slot";
  EXPECT_TRUE(writer.reserve(QSize(0, 16)).isNull());

  struct Case {
    const char* what;
    QImage picture;
    std::int32_t jpegBytes;
  };
  QImage own(4, 3, QImage::Format_RGB32);
  own.fill(Qt::red);
  QImage reserved = writer.reserve(QSize(8, 8));
  const Case cases[] = {{"a picture outside the section", own, kJpegBytes},
                        {"a negative count", writer.reserve(QSize(4, 3)), -1},
                        {"a count beyond any frame", writer.reserve(QSize(4, 3)), 1 << 30},
                        {"a slot's pixels of another size",
                         QImage(reserved.bits(), 4, 3, reserved.bytesPerLine(), QImage::Format_RGB32), kJpegBytes}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    publishColour(writer, qRgb(9, 9, 9));
    ASSERT_FALSE(reader.take(kJpegBytes).isNull());
    EXPECT_FALSE(writer.publish(c.picture, c.jpegBytes));
    EXPECT_TRUE(reader.take(kJpegBytes).isNull());
  }
}

TEST(FramePixels, AForgedPublicationHandsOutNothing) {
  FramePixels writer;
  FramePixelsReader reader;
  publishColour(writer, qRgb(3, 3, 3));
  ASSERT_FALSE(reader.take(kJpegBytes).isNull());
  struct Case {
    const char* what;
    std::uint64_t word;
  };
  const std::uint64_t count = static_cast<std::uint64_t>(kJpegBytes) << 4;
  for (const Case& c : {Case{"a slot beyond the section", (99ull << 32) | count | 15},
                        Case{"no slot", (99ull << 32) | count}}) {
    SCOPED_TRACE(c.what);
    forgePublication(c.word);
    EXPECT_TRUE(reader.take(kJpegBytes).isNull());
  }
}

// The page keeps its reader for all frames: it follows a writer that comes late, and a writer that
// comes after the first one has gone (a player started anew) while the page still shows its picture.
TEST(FramePixels, AKeptReaderFollowsFramesAndWriters) {
  FramePixelsReader reader;
  EXPECT_TRUE(reader.take(kJpegBytes).isNull()) << "no writer yet";
  QImage shown;
  {
    FramePixels first;
    publishColour(first, qRgb(1, 1, 1));
    shown = reader.take(kJpegBytes);
    EXPECT_TRUE(allOf(shown, qRgb(1, 1, 1)));
    publishColour(first, qRgb(2, 2, 2), kJpegBytes + 1);
    EXPECT_TRUE(allOf(reader.take(kJpegBytes + 1), qRgb(2, 2, 2)));
  }
  EXPECT_TRUE(reader.take(kJpegBytes + 1).isNull()) << "the player that went published none";
  FramePixels next;
  EXPECT_TRUE(reader.take(kJpegBytes + 1).isNull()) << "nor did the new one yet";
  for (int frame = 3; frame < 12; ++frame) publishColour(next, qRgb(frame, frame, frame), kJpegBytes + frame);
  EXPECT_TRUE(allOf(reader.take(kJpegBytes + 11), qRgb(11, 11, 11)));
  EXPECT_TRUE(allOf(shown, qRgb(1, 1, 1))) << "the page's older picture is left alone by the new player";
}

}  // namespace
