// Ink and model files that nobody means but anybody can make: recognition answers or refuses in
// bounded time and memory, and never dies of them.
#include <gtest/gtest.h>
#include <zinnia.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <fstream>
#include <limits>
#include <stdexcept>

#include "hostile_ink.h"
#include "ink_bounds.h"
#include "point_cloud.h"
#include "recognition_engine.h"
#include "side_by_side.h"
#include "test_env.h"
#include "zinnia_engine.h"
#include "zinnia_model.h"
#include "zinnia_models.h"

namespace ink {
namespace {

constexpr unsigned kEnglish = 0x409;

std::vector<unsigned> languagesToTry() {
  std::vector<unsigned> languages{kEnglish};
  for (unsigned lcid : installedZinniaLanguages(zinniaModelFolder())) languages.push_back(lcid);
  return languages;
}

TEST(InkBounds, NonFinitePointsAreDroppedAndHugeOnesClamped) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  const Strokes bounded = boundedInk({{{1, 2}, {nan, 3}, {1e308, -1e308}, {4, inf}}, {{nan, nan}}, {{-inf, 5}, {7, -8}}});
  ASSERT_EQ(bounded.size(), 3u) << "strokes keep their places";
  ASSERT_EQ(bounded[0].size(), 2u);
  EXPECT_EQ(bounded[0][0].x, 1);
  EXPECT_EQ(bounded[0][1].x, kLargestCoordinate);
  EXPECT_EQ(bounded[0][1].y, -kLargestCoordinate);
  EXPECT_TRUE(bounded[1].empty());
  ASSERT_EQ(bounded[2].size(), 1u);
  EXPECT_EQ(bounded[2][0].y, -8);

  EXPECT_TRUE(isReadableAmount(Strokes(kMostStrokes, Stroke{{0, 0}})));
  EXPECT_FALSE(isReadableAmount(Strokes(kMostStrokes + 1, Stroke{{0, 0}})));
  EXPECT_FALSE(isReadableAmount({Stroke(kMostPoints + 1)}));
}

// Every hostile ink, in every language installed: an answer or a refusal, in a few seconds, and the
// process never comes near the memory that the unbounded feature extraction took (gigabytes).
TEST(InkBounds, HostileInkIsAnsweredOrRefusedInBoundedTimeAndMemory) {
  for (unsigned lcid : languagesToTry()) {
    for (const testing::HostileInk& ink : testing::hostileInks()) {
      const auto start = std::chrono::steady_clock::now();
      const Recognition recognition = recognizeInk(ink.strokes, lcid, 9);
      const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
      const std::string what = ink.name + " in " + std::to_string(lcid);
      EXPECT_LT(seconds, 20.0) << what;  // a sanitized build on a busy machine; the host test holds 10 s
      EXPECT_NE(recognition.status, kRecognitionFailed) << what;
      if (recognition.status == kRecognitionOk) {
        EXPECT_FALSE(recognition.alternates.empty()) << what;
      }
    }
  }
  rusage usage{};
  ASSERT_EQ(getrusage(RUSAGE_SELF, &usage), 0);
  EXPECT_LT(usage.ru_maxrss, 3L << 20) << "kB at the peak";  // shadow memory of the sanitizers included
}

TEST(InkBounds, InkOfNoNumbersIsNoInk) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  for (unsigned lcid : languagesToTry()) EXPECT_EQ(recognizeInk({{{nan, 1}, {2, nan}}}, lcid, 9).status, kRecognitionNoInk) << lcid;
}

// A back-and-forth scribble reaches zinnia with a few points, so it takes a moment however many times
// it turns; ink of more strokes than any character is refused.
TEST(InkBounds, ZinniaGetsBoundedCharacters) {
  const std::vector<unsigned> installed = installedZinniaLanguages(zinniaModelFolder());
  if (installed.empty()) GTEST_SKIP() << "no zinnia model installed";
  const ZinniaModel* model = zinniaModel(installed.front());
  ASSERT_TRUE(model);
  for (size_t lines : {24, 28, 40, 400}) {
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(classifyCharacter(*model, {testing::scribble(lines, 300, 60, {0, 0})}, 9).empty()) << lines;
    EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(), 2.0) << lines;
  }
  Strokes crowded;
  for (int i = 0; i < 41; ++i) crowded.push_back({{i * 1.0, 0}, {i * 1.0, 50}});
  EXPECT_TRUE(classifyCharacter(*model, crowded, 9).empty()) << "41 strokes in one cell";
  crowded.resize(30);
  EXPECT_FALSE(classifyCharacter(*model, crowded, 9).empty()) << "30 strokes in one cell";
}

TEST(InkBounds, PointCloudsOfHugeCoordinatesStayInTheirPoints) {
  const double huge = std::numeric_limits<double>::max();
  const Strokes cases[] = {
      {{{huge, huge}, {-huge, -huge}}, {{0, 0}, {1, 1}}},
      {{{1e308, 0}, {-1e308, 0}, {1e308, 1}}, {{0, 0}}, {{5, 5}, {6, 6}}},
      {{{0, 0}, {huge, 0}}, {{0, 1}, {0, huge}}, {{1, 1}}, {{2, 2}}, {{3, 3}}, {{4, 4}}, {{5, 5}}, {{6, 6}}},
  };
  for (const Strokes& strokes : cases) {
    const PointCloud cloud = makeCloud(strokes, 0);  // the sanitizer watches its 32 points
    (void)cloud;
  }
}

// A job that fails ends only itself: the batch ends as a whole and the failure reaches the caller.
TEST(SideBySide, AFailingJobReachesTheCallerAndTheWorkersGoOn) {
  SideBySide workers(3);
  for (size_t failing : {0, 1, 3}) {
    std::atomic<int> ran{0};
    EXPECT_THROW(workers.run(4,
                             [&](size_t i) {
                               ++ran;
                               if (i == failing) throw std::bad_alloc();
                             }),
                 std::bad_alloc)
        << failing;
    EXPECT_EQ(ran, 4) << "every job ran before the failure came back, job " << failing;
  }
  std::atomic<int> ran{0};
  workers.run(8, [&](size_t) { ++ran; });
  EXPECT_EQ(ran, 8);
}

// zinnia trusts a model's header and maps the file as it is: anything but a regular file whose
// header fits its size is refused before zinnia sees it, and at once.
TEST(ZinniaModelFiles, OnlyWholeModelsInRegularFilesAreOpened) {
  const std::string dir = testenv::testDirectory();
  const auto write = [&](const std::string& name, const std::string& bytes) {
    std::ofstream(dir + "/" + name, std::ios::binary) << bytes;
    return dir + "/" + name;
  };
  const auto word = [](std::uint32_t value) { return std::string(reinterpret_cast<const char*>(&value), sizeof value); };
  constexpr std::uint32_t kCheck = 0x0ef71821;
  std::string oneClass(16, '\0');
  oneClass[0] = 'a';
  oneClass += word(0) + word(0xffffffff) + word(0);  // bias, then the end of its weights
  const auto model = [&](std::uint32_t classes, const std::string& body) {
    return word(static_cast<std::uint32_t>(12 + body.size()) ^ kCheck) + word(1) + word(classes) + body;
  };

  const std::string fifo = dir + "/fifo.model";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  ASSERT_EQ(mkdir((dir + "/folder.model").c_str(), 0700), 0);
  ASSERT_EQ(symlink("/dev/zero", (dir + "/zero.model").c_str()), 0);
  ASSERT_EQ(symlink(fifo.c_str(), (dir + "/fifolink.model").c_str()), 0);
  struct Case {
    const char* what;
    std::string path;
  };
  const Case refused[] = {
      {"a FIFO", fifo},
      {"a link to a FIFO", dir + "/fifolink.model"},
      {"a folder", dir + "/folder.model"},
      {"a device without end", dir + "/zero.model"},
      {"0x7fffffff classes announced in a small file", write("huge.model", model(0x7fffffff, oneClass))},
      {"two classes announced, one held", write("short.model", model(2, oneClass))},
      {"a check word that does not fit the size", write("size.model", model(1, oneClass) + word(0))},
      {"a header alone, cut short", write("cut.model", model(1, oneClass).substr(0, 8))},
  };
  for (const Case& c : refused) {
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(ZinniaModel::open(c.path, 2)) << c.what;
    EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(), 1.0) << c.what;
  }
  const std::unique_ptr<ZinniaModel> good = ZinniaModel::open(write("good.model", model(1, oneClass)), 1);
  ASSERT_TRUE(good) << "the same class in a fitting header";
  EXPECT_EQ(good->whole().size(), 1u);
  ASSERT_EQ(symlink((dir + "/good.model").c_str(), (dir + "/goodlink.model").c_str()), 0);
  EXPECT_TRUE(ZinniaModel::open(dir + "/goodlink.model", 1)) << "a link to a regular file";
}

// The language's model is found missing at once when a FIFO stands in its place, and recognition
// goes on for the other language.
TEST(ZinniaModelFiles, AFifoInPlaceOfAModelDoesNotBlockRecognition) {
  const std::vector<unsigned> installed = installedZinniaLanguages(zinniaModelFolder());
  if (installed.size() < 2) GTEST_SKIP() << "both zinnia models are needed";
  const std::string dir = testenv::testDirectory() + "/models";
  ASSERT_EQ(mkdir(dir.c_str(), 0700), 0);
  ASSERT_EQ(mkfifo(zinniaModelFile(dir, installed[0]).c_str(), 0600), 0);
  ASSERT_EQ(symlink(zinniaModelFile(zinniaModelFolder(), installed[1]).c_str(), zinniaModelFile(dir, installed[1]).c_str()), 0);
  testenv::ScopedEnv models("ZAMO_ZINNIA_MODELS", dir);
  const Strokes ten{{{0, 50}, {100, 50}}, {{50, 0}, {50, 100}}};
  EXPECT_EQ(recognizeInk(ten, installed[0], 9).status, kRecognitionNoMatch) << "no model";
  EXPECT_EQ(recognizeInk(ten, installed[1], 9).status, kRecognitionOk);
  EXPECT_EQ(recognizeInk(ten, installed[0], 9).status, kRecognitionNoMatch) << "asked again";
}

}  // namespace
}  // namespace ink
