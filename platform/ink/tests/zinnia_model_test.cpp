// zinnia's models scored in parts side by side must rank exactly as the whole model does, and a file
// that does not cut as expected must still be read whole.
#include "zinnia_model.h"

#include <gtest/gtest.h>
#include <zinnia.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <random>
#include <thread>

#include "test_env.h"
#include "zinnia_model_split.h"
#include "zinnia_models.h"

namespace ink {
namespace {

// zinnia's model file, written from a table of classes: the check word is the file's size mixed with
// this constant of the format.
constexpr std::uint32_t kFormatCheck = 0x0ef71821;

struct ModelClass {
  // At most 15 bytes are kept, because modelBytes() leaves the last byte of the 16-byte field
  // zero.
  std::string character;
  float bias;
  std::vector<std::pair<std::int32_t, float>> weights;  // by rising index
};

// Copies the value as it lies in memory, so the file gets the machine's own byte order, and T must
// be a plain type without pointers or padding.
template <typename T>
void append(std::string& bytes, T value) {
  bytes.append(reinterpret_cast<const char*>(&value), sizeof value);
}

// Builds a 12-byte header and then the classes. Each takes 16 bytes of name, 4 of bias, 8 per
// weight and 8 for the end mark, so a class with one weight takes 36. Another version gives a file
// that is otherwise well formed.
std::string modelBytes(const std::vector<ModelClass>& classes, std::uint32_t version = 1) {
  std::string body;
  for (const ModelClass& c : classes) {
    char character[16] = {};
    c.character.copy(character, sizeof character - 1);
    body.append(character, sizeof character);
    append(body, c.bias);
    for (const auto& [index, value] : c.weights) append(body, index), append(body, value);
    // Index -1 ends the weights of a class; no count is stored, so a reader finds the next class
    // only by this mark.
    append(body, std::int32_t{-1}), append(body, 0.0f);
  }
  std::string bytes;
  // The body is built first because this word needs the size of the whole file, header included.
  append(bytes, static_cast<std::uint32_t>(12 + body.size()) ^ kFormatCheck);
  append(bytes, version);
  append(bytes, static_cast<std::uint32_t>(classes.size()));
  return bytes + body;
}

std::string written(const std::string& name, const std::string& bytes) {
  const std::string path = testenv::testDirectory() + "/" + name;
  // The stream is a temporary, so the file is flushed and closed at the end of this statement,
  // before anyone opens the path.
  std::ofstream(path, std::ios::binary) << bytes;
  return path;
}

// Scribbles of 1 to 12 strokes in zinnia's 300 box: any ink must rank alike, not only good writing.
std::vector<std::unique_ptr<zinnia::Character>> scribbles(size_t count) {
  // The fixed seed gives the same scribbles in each run, and a smaller count gives the first ones
  // of a larger set.
  std::mt19937 random(13);
  std::uniform_int_distribution<int> strokes(1, 12), points(2, 6), coordinate(0, 299);
  std::vector<std::unique_ptr<zinnia::Character>> all;
  for (size_t i = 0; i < count; ++i) {
    all.emplace_back(zinnia::Character::create());
    all.back()->set_width(300);
    all.back()->set_height(300);
    // The number of strokes is drawn once, in the initialiser; drawing it in the condition would
    // change the limit on each round. The points below are drawn the same way.
    for (int s = 0, count = strokes(random); s < count; ++s) {
      for (int p = points(random); p > 0; --p) all.back()->add(s, coordinate(random), coordinate(random));
    }
  }
  return all;
}

// The reference for the comparisons: zinnia's own answer from the uncut model. The caller owns the
// result, and a null one becomes an empty list.
std::vector<ZinniaMatch> wholeModelsList(const zinnia::Recognizer& model, const zinnia::Character& character, size_t nbest) {
  std::vector<ZinniaMatch> matches;
  const std::unique_ptr<zinnia::Result> result(model.classify(character, nbest));
  for (size_t i = 0; result && i < result->size(); ++i) matches.push_back({result->value(i), result->score(i)});
  return matches;
}

// The size check must come first, as it returns before the loop could read past the shorter list.
// It leaves only this helper, so the calling test goes on. Scores are compared for exact equality,
// without a tolerance.
void expectSameList(const std::vector<ZinniaMatch>& got, const std::vector<ZinniaMatch>& expected, const std::string& what) {
  ASSERT_EQ(got.size(), expected.size()) << what;
  for (size_t i = 0; i < got.size(); ++i) {
    EXPECT_EQ(got[i].value, expected[i].value) << what << ", place " << i;
    EXPECT_EQ(got[i].score, expected[i].score) << what << ", place " << i;
  }
}

TEST(ZinniaModel, PartsRankExactlyAsTheWholeInstalledModel) {
  const auto characters = scribbles(12);
  // With no model installed the loop does not run and the test passes.
  for (unsigned lcid : installedZinniaLanguages(zinniaModelFolder())) {
    for (size_t parts : {2, 4, 7}) {
      const std::unique_ptr<ZinniaModel> model = ZinniaModel::open(zinniaModelFile(zinniaModelFolder(), lcid), parts);
      ASSERT_TRUE(model);
      // Without this check a model that fell back to one part would only be compared with itself.
      ASSERT_EQ(model->parts(), parts);
      // The last value asks for more than there are classes, so both lists must also end at the
      // same place.
      for (size_t nbest : {size_t{1}, size_t{9}, size_t{60}, model->whole().size() + 5}) {
        for (size_t c = 0; c < characters.size(); ++c) {
          expectSameList(model->classify(*characters[c], nbest), wholeModelsList(model->whole(), *characters[c], nbest),
                         "language " + std::to_string(lcid) + ", " + std::to_string(parts) + " parts, n-best " +
                             std::to_string(nbest) + ", scribble " + std::to_string(c));
        }
      }
    }
  }
}

// Equal scores everywhere: zinnia then puts the later class first, across the cuts as well.
TEST(ZinniaModel, TiesKeepTheWholeModelsOrder) {
  std::vector<ModelClass> classes;
  // Without weights the score is the bias, whatever the ink. Classes 0, 3, 6 and 9 tie at 1.0 and
  // the others start at 0.5, so both ties run across the three parts.
  for (int i = 0; i < 11; ++i) classes.push_back({std::to_string(i), i % 3 == 0 ? 1.0f : 0.5f, {}});
  // One class whose score does depend on the ink, so that it can move among the tied ones.
  classes[4].weights = {{1, 0.25f}, {7, -0.5f}, {40, 2.0f}};
  const std::unique_ptr<ZinniaModel> model = ZinniaModel::open(written("ties.model", modelBytes(classes)), 3);
  ASSERT_TRUE(model);
  ASSERT_EQ(model->parts(), 3u);
  for (const auto& character : scribbles(5)) {
    // 1 cuts through the tie of four at the top, 4 is just its size, 11 takes all classes and 20
    // asks for more than exist.
    for (size_t nbest : {1, 4, 11, 20}) {
      expectSameList(model->classify(*character, nbest), wholeModelsList(model->whole(), *character, nbest),
                     "n-best " + std::to_string(nbest));
    }
  }
}

TEST(ZinniaModel, CutsOnlyWhatIsLaidOutAsExpected) {
  const std::vector<ModelClass> classes{{"a", 0.1f, {{1, 0.5f}}}, {"b", 0.2f, {}}, {"c", 0.3f, {{2, 1.0f}, {9, -1.0f}}}};
  const std::string good = modelBytes(classes);
  std::string uncounted = good;
  // Byte 8 is the low byte of the class count, after the check word and the version. The size
  // stays the same, so the check word still fits and only the count is wrong.
  uncounted[8] = 4;  // four classes announced, three present
  std::string unterminated = good;
  // Takes off the last 8 bytes, which are the end mark of class "c".
  unterminated.resize(good.size() - 8);
  struct Case {
    const char* what;
    std::string bytes;
    size_t parts;
  };
  const Case refused[] = {
      {"nothing", "", 2},
      {"a header alone, short", good.substr(0, 8), 2},
      {"more classes counted than held", uncounted, 2},
      {"the last weights unterminated", unterminated, 2},
      {"a byte too many", good + "x", 2},
      {"a class too many after the last", good + good.substr(12), 2},
      {"more parts than classes", good, 4},
      {"no parts", good, 0},
  };
  for (const Case& c : refused) EXPECT_TRUE(splitZinniaModel(c.bytes, c.parts).empty()) << c.what;

  const std::vector<ZinniaModelPart> split = splitZinniaModel(good, 3);
  ASSERT_EQ(split.size(), 3u);
  for (size_t k = 0; k < split.size(); ++k) {
    EXPECT_EQ(split[k].firstClass, k);
    EXPECT_EQ(split[k].classes, 1u);
    // Each part must be a complete model that zinnia itself opens, with its single class at index
    // 0.
    const std::unique_ptr<zinnia::Recognizer> part(zinnia::Recognizer::create());
    ASSERT_TRUE(part->open(split[k].data(), split[k].size())) << "part " << k;
    EXPECT_EQ(part->value(0), classes[k].character);
  }
}

TEST(ZinniaModel, AModelThatDoesNotCutIsClassifiedWhole) {
  const std::vector<ModelClass> classes{{"a", 0.1f, {}}, {"b", 0.3f, {}}};
  // Two classes cannot fill four parts. Opening still succeeds, with one part, whereas the files
  // at the end of this test give no model at all.
  const std::unique_ptr<ZinniaModel> model = ZinniaModel::open(written("two.model", modelBytes(classes)), 4);
  ASSERT_TRUE(model);
  EXPECT_EQ(model->parts(), 1u);
  const auto character = scribbles(1);
  // Without weights any scribble scores the biases, so "b" at 0.3 comes before "a" at 0.1.
  expectSameList(model->classify(*character.front(), 2), {{"b", 0.3f}, {"a", 0.1f}}, "two classes");

  EXPECT_FALSE(ZinniaModel::open(written("version2.model", modelBytes(classes, 2)), 4)) << "a version zinnia refuses";
  EXPECT_FALSE(ZinniaModel::open(testenv::testDirectory() + "/missing.model", 4));
}

// Recognition runs on any thread: callers at once share the model's threads and each gets its own list.
TEST(ZinniaModel, CallersAtOnceGetTheirOwnLists) {
  const std::vector<unsigned> installed = installedZinniaLanguages(zinniaModelFolder());
  if (installed.empty()) GTEST_SKIP() << "no zinnia model installed";
  const std::unique_ptr<ZinniaModel> model = ZinniaModel::open(zinniaModelFile(zinniaModelFolder(), installed.front()), 3);
  ASSERT_TRUE(model);
  const auto characters = scribbles(4);
  std::vector<std::vector<ZinniaMatch>> expected;
  // The expected lists are made before the threads start, one at a time, so they cannot be
  // affected by concurrent calls.
  for (const auto& character : characters) expected.push_back(wholeModelsList(model->whole(), *character, 9));
  // Sized in advance, so the outer vector never moves while the callers run. Each thread writes
  // only its own element, which needs no lock.
  std::vector<std::vector<std::vector<ZinniaMatch>>> got(characters.size());
  std::vector<std::thread> callers;
  for (size_t c = 0; c < characters.size(); ++c) {
    // The index is captured by value because the loop changes it while the threads run.
    callers.emplace_back([&, c] {
      for (int round = 0; round < 5; ++round) got[c].push_back(model->classify(*characters[c], 9));
    });
  }
  for (std::thread& caller : callers) caller.join();
  for (size_t c = 0; c < characters.size(); ++c) {
    for (const auto& list : got[c]) expectSameList(list, expected[c], "caller " + std::to_string(c));
  }
}

}  // namespace
}  // namespace ink
