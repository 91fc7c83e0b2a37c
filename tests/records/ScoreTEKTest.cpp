/*
 * Tests reading TEK answer keys and scoring answers against them. A key is either read from a
 * sectioned text file, where each section name ends in the program number, or built in memory from
 * frames of four key values and a category. TScoreTEKInst holds a key pointer, takes a rank 1..4
 * for each answer of each frame, and Scores returns a TTEKResults table read with At(row, column),
 * where column CategoryCount() + 1 is the summary over categories. Further tests cover the damage
 * message, packing answers and results, registering keys once per program, and the installed demo
 * files.
 */
#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "config/Cfg2.h"
#include "config/ConfigU.h"
#include "config/Registry.h"
#include "config/Startup.h"
#include "records/Progs.h"
#include "records/ScoreTEK.h"
#include "support/TempDir.h"

namespace {

// Answers frame `frame` so that the answer whose key value is `best` gets rank
// 1 and the one whose key value is `worst` gets rank 4 (the rest 2 and 3).
void Answer(TScoreTEKInst& tek, const TTEKKey& key, int frame, int best, int worst) {
  // The two answers that are neither best nor worst get ranks 2 and 3 in answer order. With key
  // values {2, 1, 4, 3}, best 1 and worst 4, answers 1 to 4 get ranks 2, 1, 4, 3.
  int next = 2;
  for (int a = 1; a <= 4; ++a) {
    const int v = key.KeyValue(frame, a);
    const int rank = v == best ? 1 : v == worst ? 4 : next++;
    // ASSERT_TRUE in a void helper ends only this helper on failure, not the calling test.
    ASSERT_TRUE(tek.SetAnswer(frame, a, rank));
  }
  // A frame counts as complete only once all four of its answers have a rank.
  ASSERT_TRUE(tek.ItemComplete(frame));
}

// Each call overwrites TEKKEY.DAT in the same directory, so a test can read several texts one
// after another.
std::unique_ptr<TTEKKey> KeyFromText(const testsupport::TTempDir& dir, const std::string& text,
                                     int progNo) {
  return TTEKKey::FromFile(dir.Write("TEKKEY.DAT", text), progNo);
}

// Holds two programs, 73 and 174, with CRLF line ends. Each answer line has four key values
// followed by a category digit, so "43212" is key values 4, 3, 2, 1 in category 2. Program 174 has
// no categories, letters or norms.
constexpr const char* kSoundKey =
    "[GENERAL73]\r\nMAXQ=5\r\nMAXCATS=2\r\nCATLETTERS=PQ\r\nVIDEOMAP=abc\r\n"
    "[CATEGORIES73]\r\nProspecting\r\nQualifying\r\n"
    "[ANSWERS73]\r\n12341\r\n43212\r\n21431\r\n34122\r\n14231\r\n"
    "[NORMS73]\r\nNORM1x1=55\r\nNORM2x1=80\r\nNORM3x2=61\r\n"
    "[GENERAL174]\r\nMAXQ=1\r\nMAXCATS=1\r\n[ANSWERS174]\r\n41231\r\n";

}  // namespace

TEST(TEKKey, ReadsEverySection) {
  testsupport::TTempDir dir;
  const auto key = KeyFromText(dir, kSoundKey, 73);
  EXPECT_TRUE(key->Problems().empty());
  EXPECT_EQ(key->ProgNo(), 73);
  EXPECT_EQ(key->FrameCount(), 5);
  EXPECT_EQ(key->CategoryCount(), 2);
  EXPECT_EQ(key->CategoryLetters(), "PQ");
  EXPECT_EQ(key->VideoMap(), "abc");
  EXPECT_EQ(key->CategoryNames(), (std::vector<std::string>{"Prospecting", "Qualifying"}));
  // Frame 2 is "43212": its category is the last digit, and answer 1's key value is the first
  // digit.
  EXPECT_EQ(key->Category(2), 2);
  EXPECT_EQ(key->KeyValue(2, 1), 4);
  // Frame 5 is "14231", so answer 4 has key value 3.
  EXPECT_EQ(key->KeyValue(5, 4), 3);
  EXPECT_EQ(key->Norm(1, 1), 55);
  EXPECT_EQ(key->Norm(3, 2), 61);
  EXPECT_EQ(key->Norm(3, 1), 0);  // absent
  EXPECT_EQ(key->Norm(4, 1), 0);  // out of range
  const auto other = KeyFromText(dir, kSoundKey, 174);
  EXPECT_EQ(other->FrameCount(), 1);
  EXPECT_EQ(other->CategoryLetters(), "PFQDICG");  // the default
  // A program with no sections yields an empty key rather than a failure.
  const auto none = KeyFromText(dir, kSoundKey, 999);
  EXPECT_EQ(none->FrameCount(), 0);
  EXPECT_EQ(none->CategoryCount(), 0);
  // A missing file also yields an empty key object that can still be used.
  const auto missing = TTEKKey::FromFile(dir.File("NOFILE.DAT"), 73);
  EXPECT_EQ(missing->FrameCount(), 0);
}

TEST(TEKKey, HostileKeysAreCutToWhatCanBeReadSafely) {
  // Frames is the count read before the first bad line. For example, "key value out of range"
  // keeps 1 frame even though its third line is sound. Categories is MAXCATS cut to 0..7, so 99
  // becomes 7 and -5 becomes 0. Frames that are read but don't fit are dropped, as with category 9
  // over 7 or category 2 over 1.
  struct {
    const char* Name;
    const char* Text;
    int Frames, Categories;
  } const cases[] = {
      {"absurd counts", "[GENERAL1]\nMAXQ=100000\nMAXCATS=-5\n[ANSWERS1]\n12341\n", 0, 0},
      {"more categories than seven", "[GENERAL1]\nMAXQ=1\nMAXCATS=99\n[ANSWERS1]\n12349\n", 0, 7},
      {"too few answer lines", "[GENERAL1]\nMAXQ=54\nMAXCATS=1\n[ANSWERS1]\n12341\n43211\n", 2, 1},
      {"key value out of range", "[GENERAL1]\nMAXQ=3\nMAXCATS=1\n[ANSWERS1]\n12341\n52311\n12341\n",
       1, 1},
      {"category beyond MAXCATS", "[GENERAL1]\nMAXQ=2\nMAXCATS=1\n[ANSWERS1]\n12341\n12342\n", 1,
       1},
      {"short line", "[GENERAL1]\nMAXQ=2\nMAXCATS=1\n[ANSWERS1]\n1234\n12341\n", 0, 1},
      {"letters in a line", "[GENERAL1]\nMAXQ=1\nMAXCATS=1\n[ANSWERS1]\n1a341\n", 0, 1},
      {"negative MAXQ", "[GENERAL1]\nMAXQ=-3\nMAXCATS=1\n[ANSWERS1]\n12341\n", 0, 1},
  };
  testsupport::TTempDir dir;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    const auto key = KeyFromText(dir, c.Text, 1);
    EXPECT_EQ(key->FrameCount(), c.Frames);
    EXPECT_EQ(key->CategoryCount(), c.Categories);
    // Every damaged case records at least one problem.
    EXPECT_FALSE(key->Problems().empty());
    // Scoring a damaged key never reads past its tables.
    TScoreTEKInst tek(key.get());
    // Ranks are set for up to kTEKMaxFrames frames, beyond the frames actually read. SetAnswer and
    // Scores must stay inside the key's tables; the results are thrown away.
    for (int f = 1; f <= kTEKMaxFrames; ++f) {
      for (int a = 1; a <= 4; ++a) tek.SetAnswer(f, a, a);
    }
    const TTEKResults res = tek.Scores();
    (void)res;
    // Asking one frame past the last, or for category 0, gives 0 instead of reading outside the
    // tables.
    EXPECT_EQ(key->KeyValue(c.Frames + 1, 1), 0);
    EXPECT_EQ(key->Category(0), 0);
  }
}

TEST(TEKResults, EightFramesWithThreeBestFirstChoicesGive38) {
  std::vector<TTEKKey::TFrame> frames(8, TTEKKey::TFrame{{2, 1, 4, 3}, 1});
  const TTEKKey key(73, 1, frames);
  TScoreTEKInst tek(&key);
  // Frames 1..3 put key value 1 first and frames 4..8 put value 3 first. Only frame 1 puts value 4
  // last. So 3 of 8 frames have the best first, which is 37.5 percent.
  for (int f = 1; f <= 8; ++f) Answer(tek, key, f, f <= 3 ? 1 : 3, f == 1 ? 4 : 2);
  EXPECT_TRUE(tek.AllComplete());
  const TTEKResults r = tek.Scores();
  EXPECT_EQ(r.At(1, 1), 38);  // round(37.5 + 0.05)
  EXPECT_EQ(r.At(2, 1), 38);
  EXPECT_EQ(r.At(3, 1), 13);  // one of eight last choices has key value 4: 12.5 + 0.05
  EXPECT_EQ(r.At(4, 1), 3);
  EXPECT_EQ(r.At(6, 1), 5);
  EXPECT_EQ(r.At(1, 2), 38);  // the summary of one category is that category
  EXPECT_EQ(r.At(4, 2), 3);
  EXPECT_EQ(r.At(6, 2), 5);
}

// Frames 1 and 2 belong to category 1, and frames 3, 4 and 5 belong to category 2.
TEST(TEKResults, RowsAndSummariesOverCategories) {
  // Category 1 owns frames 1, 2; category 2 frames 3, 4, 5.
  std::vector<TTEKKey::TFrame> frames{{{1, 2, 3, 4}, 1},
                                      {{4, 3, 2, 1}, 1},
                                      {{2, 1, 4, 3}, 2},
                                      {{3, 4, 1, 2}, 2},
                                      {{1, 3, 2, 4}, 2}};
  const TTEKKey key(9, 2, frames);
  TScoreTEKInst tek(&key);
  Answer(tek, key, 1, 1, 4);  // best first, worst last
  Answer(tek, key, 2, 2, 3);  // second best first
  Answer(tek, key, 3, 1, 4);
  Answer(tek, key, 4, 4, 3);  // worst first
  // Frame 5 left unanswered: it still counts in its category's frames.
  const TTEKResults r = tek.Scores();
  // Category 1: only frame 1 of its two frames has the best answer first, which gives 50.
  EXPECT_EQ(r.At(1, 1), 50);
  EXPECT_EQ(r.At(2, 1), 100);
  EXPECT_EQ(r.At(3, 1), 50);
  // Only frame 3 of category 2's three frames has the best first. The unanswered frame 5 still
  // counts in the denominator.
  EXPECT_EQ(r.At(1, 2), 33);  // 33.33 + 0.05
  EXPECT_EQ(r.At(2, 2), 33);
  EXPECT_EQ(r.At(3, 2), 33);
  EXPECT_EQ(r.At(4, 1), 1);
  EXPECT_EQ(r.At(5, 1), 1);
  EXPECT_EQ(r.At(7, 2), 1);
  // The summary averages the categories' percentages, not the frames. Over all five frames the
  // result would be 2 of 5, which is 40.
  EXPECT_EQ(r.At(1, 3), 42);  // (50 + 33) / 2 = 41.5, + 0.05
  EXPECT_EQ(r.At(2, 3), 67);  // (100 + 33) / 2 = 66.5, + 0.05
  EXPECT_EQ(r.At(4, 3), 2);
  EXPECT_EQ(r.At(7, 3), 1);
  // Packing keeps the row layout: row r column c at (r - 1) * 8 + c - 1.
  const auto packed = r.Pack();
  EXPECT_EQ(packed[0], 50);
  // Index 8 + 2 is row 2, column 3: the summary of row 2.
  EXPECT_EQ(packed[8 + 2], 67);
  EXPECT_EQ(TTEKResults::Unpack(packed), r);
}

TEST(TEKResults, KeysWithoutCategoriesOrWithAnEmptyCategoryGiveEmptyResults) {
  // A holder with no key scores empty, has no items, and counts as complete because there is
  // nothing to answer.
  TScoreTEKInst noKey;
  EXPECT_EQ(noKey.Scores(), TTEKResults{});
  EXPECT_EQ(noKey.ItemCount(), 0);
  EXPECT_TRUE(noKey.AllComplete());
  EXPECT_FALSE(noKey.SetAnswer(1, 1, 1));  // no frames to answer

  const TTEKKey noCats(5, 0, {});
  TScoreTEKInst tek(&noCats);
  EXPECT_EQ(tek.Scores(), TTEKResults{});

  const TTEKKey emptyCat(5, 2, {{{1, 2, 3, 4}, 1}});  // category 2 owns no frame
  EXPECT_TRUE(emptyCat.HasEmptyCategory());
  TScoreTEKInst tek2(&emptyCat);
  Answer(tek2, emptyCat, 1, 1, 4);
  // One category with no frames empties the whole result, even though frame 1 is answered.
  EXPECT_EQ(tek2.Scores(), TTEKResults{});

  testsupport::TTempDir dir;
  // MAXCATS=3 with a single frame in category 1 leaves categories 2 and 3 empty. When read from a
  // file, this is also recorded as a problem.
  const auto fromFile = KeyFromText(dir, "[GENERAL2]\nMAXQ=1\nMAXCATS=3\n[ANSWERS2]\n12341\n", 2);
  EXPECT_TRUE(fromFile->HasEmptyCategory());
  EXPECT_FALSE(fromFile->Problems().empty());
}

// Entering answers under a partial key would seal a record whose results are
// all zeros; the damage check says so, in words a user can act on.
TEST(TEKKeyDamage, APartialKeyIsDamagedAndSaysWhatWasCut) {
  // TEKKeyDamage returns no value for a usable key. For a damaged key, it joins the problems with
  // "; " inside parentheses after the program number.
  struct {
    const char* Fault;
    const char* Text;
    const char* Expected;  // "" for a usable key
  } const cases[] = {
      {"a sound key", kSoundKey, ""},
      {"no key for the program", "[GENERAL9]\nMAXQ=1\nMAXCATS=1\n[ANSWERS9]\n12341\n",
       "there is no key for program 73"},
      {"a key file cut short", "[GENERAL73]\nMAXQ=5\nMAXCATS=2\n[ANSWERS73]\n12341\n43211\n214",
       "the key of program 73 is damaged (frame 3 \"214\" is not four key values 1..4 and a "
       "category 1..2; 2 of 5 frames read; a category owns no frame)"},
      {"fewer frame lines than MAXQ", "[GENERAL73]\nMAXQ=3\nMAXCATS=1\n[ANSWERS73]\n12341\n",
       "the key of program 73 is damaged (1 of 3 frames read)"},
      {"a category without frames", "[GENERAL73]\nMAXQ=2\nMAXCATS=3\n[ANSWERS73]\n12341\n43212\n",
       "the key of program 73 is damaged (a category owns no frame)"},
      {"frames but no categories", "[GENERAL73]\nMAXQ=1\nMAXCATS=0\n[ANSWERS73]\n12341\n",
       "the key of program 73 is damaged (frame 1 \"12341\" is not four key values 1..4 and a "
       "category 1..0; 0 of 1 frames read)"},
  };
  testsupport::TTempDir dir;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Fault);
    const auto key = KeyFromText(dir, c.Text, 73);
    // value_or("") turns the usable case into an empty string so that every case is compared the
    // same way.
    EXPECT_EQ(TEKKeyDamage(*key).value_or(""), c.Expected);
  }
  // A key built in memory has no reading problems, yet an empty category.
  EXPECT_EQ(TEKKeyDamage(TTEKKey(5, 2, {{{1, 2, 3, 4}, 1}})).value_or(""),
            "the key of program 5 is damaged (a category owns no frame)");
  // A key made only from a program number has no key for that program at all.
  EXPECT_EQ(TEKKeyDamage(TTEKKey(5)).value_or(""), "there is no key for program 5");
}

TEST(TEKHolder, PackingRoundTripsAndHasNoDirectScores) {
  std::vector<TTEKKey::TFrame> frames(54, TTEKKey::TFrame{{3, 1, 2, 4}, 1});
  const TTEKKey key(1, 1, frames);
  TScoreTEKInst tek(&key);
  // Best f % 4 + 1 and worst (f + 2) % 4 + 1 always differ by two modulo 4, so every frame gets
  // four distinct ranks.
  for (int f = 1; f <= 54; ++f) Answer(tek, key, f, f % 4 + 1, (f + 2) % 4 + 1);
  TScoreTEKInst back(&key);
  // Loading the packed answers into a second holder on the same key must reproduce every frame's
  // ranks and the scores.
  back.LoadAnswers(tek.PackAnswers());
  for (int f = 1; f <= 54; ++f) EXPECT_EQ(back.Ranks(f), tek.Ranks(f));
  EXPECT_EQ(back.Scores(), tek.Scores());
  // A TEK holder reports no direct scores. SetDirect neither makes it direct nor changes its
  // scores.
  EXPECT_TRUE(back.DirectValid());
  EXPECT_EQ(back.DirectCount(), 0);
  back.SetDirect(1, 9);
  EXPECT_FALSE(back.IsDirect());
  EXPECT_EQ(back.Scores(), tek.Scores());
  // The holder may own its key.
  TScoreTEKInst owner;
  // Passing true gives the holder the key allocated with new.
  owner.SetKey(new TTEKKey(7, 1, {{{1, 2, 3, 4}, 1}}), true);
  EXPECT_EQ(owner.ItemCount(), 1);
}

TEST(TEKKey, RegisteredOncePerProgramUnderItsName) {
  testsupport::TTempDir dir;
  const std::string path = dir.Write("TEKKEY.DAT", kSoundKey);
  TObjectRegistry registry;
  // Program 73 is listed twice but is registered only once, so the count is 2.
  const int progs[] = {73, 174, 73};
  EXPECT_EQ(RegisterTEKKeys(registry, path, progs), 2);
  // A second call finds both names already registered and adds nothing.
  EXPECT_EQ(RegisterTEKKeys(registry, path, progs), 0);
  EXPECT_TRUE(registry.Exists("TEKKEY73"));
  ASSERT_NE(FindTEKKey(registry, 174), nullptr);
  EXPECT_EQ(FindTEKKey(registry, 174)->FrameCount(), 1);
  // A program that was never registered gives nullptr.
  EXPECT_EQ(FindTEKKey(registry, 5), nullptr);
}

// The installed demo: every sales-situation program has a sound key, and the
// item file holds a situation and four answers for each of its frames.
TEST(TEKDemo, EveryInstalledSalesProgramHasASoundKeyThatFitsTheItemFile) {
  // VTA_DEMO_HOME is supplied by the build and points at the installed demo tree.
  const std::string home = VTA_DEMO_HOME;
  const std::unique_ptr<TProgList> programs =
      TProgList::FromFiles(home + "/", "System\\PRG*.*", 0, 0);
  std::string items;
  {
    std::ifstream in(home + "/System/TEK.US", std::ios::binary);
    ASSERT_TRUE(in) << "TEK.US is installed";
    items.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  int lines = 0;
  // Counts CRLF-terminated lines in TEK.US. A last line without CRLF is not counted.
  for (std::size_t at = 0; (at = items.find("\r\n", at)) != std::string::npos; at += 2) ++lines;
  int salesPrograms = 0;
  for (const auto& program : programs->Loaded()) {
    // Instrument set 4 marks the sales-situation programs.
    if (program->InstrumentSet != 4) continue;
    ++salesPrograms;
    SCOPED_TRACE("program " + std::to_string(program->Number));
    const auto key = TTEKKey::FromFile(home + "/System/TEKKEY.DAT", program->Number);
    EXPECT_TRUE(key->Problems().empty());
    EXPECT_GT(key->FrameCount(), 0);
    // Five lines per frame: the situation and its four answers.
    EXPECT_EQ(lines, 5 * key->FrameCount());
    EXPECT_EQ(static_cast<int>(key->CategoryNames().size()), key->CategoryCount());
    EXPECT_EQ(static_cast<int>(key->CategoryLetters().size()), key->CategoryCount());
    for (int f = 1; f <= key->FrameCount(); ++f) {
      std::array<uint16_t, 4> values{};
      for (int a = 1; a <= 4; ++a)
        values[static_cast<std::size_t>(a - 1)] = static_cast<uint16_t>(key->KeyValue(f, a));
      // Each frame's four key values must be 1, 2, 3 and 4 in some order.
      EXPECT_TRUE(ScoreRules::IsPermutation(std::span<const uint16_t>(values))) << "frame " << f;
    }
    for (int s = 1; s <= 3; ++s) {
      for (int c = 1; c <= key->CategoryCount(); ++c) {
        EXPECT_GT(key->Norm(s, c), 0);
        EXPECT_LE(key->Norm(s, c), 100);
      }
    }
    // Best answers everywhere give 100 percent in rows 1 to 3.
    TScoreTEKInst tek(key.get());
    for (int f = 1; f <= key->FrameCount(); ++f) {
      // Using each key value as the rank puts every frame's answers in exactly the key's order.
      for (int a = 1; a <= 4; ++a) tek.SetAnswer(f, a, key->KeyValue(f, a));
    }
    const TTEKResults r = tek.Scores();
    for (int row = 1; row <= 3; ++row) EXPECT_EQ(r.At(row, key->CategoryCount() + 1), 100);
    // Row 4 of the summary equals the frame count when every frame is answered in key order.
    EXPECT_EQ(r.At(4, key->CategoryCount() + 1), key->FrameCount());
  }
  EXPECT_GE(salesPrograms, 2);
}

// Start-up registers the key of every sales-situation program of the
// installed catalogue, once.
TEST(TEKDemo, StartupRegistersTheKeysOfTheInstalledSalesPrograms) {
  testsupport::TTempDir dir;
  // Start-up runs on a copy of the demo so that registering keys leaves the installed tree as it
  // is.
  std::filesystem::copy(
      VTA_DEMO_HOME, dir.Path(),
      std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing);
  TConfigSource source;
  source.ExePath = "/opt/vantora/bin/vantora";
  source.Argv = {source.ExePath};
  source.VantoraHome = dir.Path();
  TStartupHooks hooks;
  hooks.LoadPrograms = &LoadProgramList;
  TSettings settings(source, hooks);
  // The first load registers the two sales programs, and a second load registers none.
  EXPECT_EQ(LoadTEKKeys(settings), 2);
  EXPECT_EQ(LoadTEKKeys(settings), 0);
  for (const int prog : {73, 174}) {
    const TTEKKey* key = FindTEKKey(settings.ObjectRegistry(), prog);
    ASSERT_NE(key, nullptr) << prog;
    // Both programs' keys are expected to have 21 frames and "Closing" as category 6.
    EXPECT_EQ(key->FrameCount(), 21);
    EXPECT_EQ(key->CategoryName(6), "Closing");
  }
}
