// Seeded table visits with the human seat on autoplay, their whole log compared line for line
// with logs kept under tests/data/table_logs/: the table's pacing, texts and log lines stay as
// they are whatever moves underneath. To record them again on purpose, run this test with
// MINDI_RECORD_TABLE_LOGS=1 and review the difference.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/log.h"
#include "platform/random.h"
#include "support/guest_table.h"
#include "table/autoplay.h"

namespace {

struct LogCase {
    const char* name;
    int mode;
    int lvlcount;  // 0 General table; a city table pauses its computers 0 to 4 s at random
    unsigned seed;
    int games;
    int numOfDeck = 0;  // 0: as the scene lays out the deck
};

void PrintTo(const LogCase& c, std::ostream* os) { *os << c.name; }

std::string logPath(const LogCase& c) {
    return std::string(MINDI_SOURCE_DIR) + "/tests/data/table_logs/" + c.name + ".log";
}

std::vector<std::string> readLines(const std::string& path) {
    std::ifstream in(path);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

class TableLogReplay : public GuestTableTest, public ::testing::WithParamInterface<LogCase> {
protected:
    void TearDown() override {
        GameManager::mGameMode = GameManager::CUT_MODE;
        Autoplay::tapFirstBrightCards();
        GuestTableTest::TearDown();
    }
};

TEST_P(TableLogReplay, SeededVisitLogsTheSameLines) {
    const LogCase c = GetParam();
    Level_Manager::lvlcount = c.lvlcount;
    GameManager::mGameMode = c.mode;
    GameManager::sAutoplay = true;
    engine::Random::seed(c.seed);
    load("OnlineGame");
    if (c.numOfDeck > 0) deck().NUM_OF_DECK = c.numOfDeck;

    ASSERT_TRUE(advanceUntil([&] { return loggedCount("showScoreCard") >= size_t(c.games); }, 300.0 * c.games));
    const std::vector<std::string>& lines = engine::Log::captured();

    if (std::getenv("MINDI_RECORD_TABLE_LOGS")) {
        std::ofstream out(logPath(c));
        for (const std::string& line : lines) out << line << '\n';
        GTEST_SKIP() << "recorded " << lines.size() << " lines";
    }
    const std::vector<std::string> expected = readLines(logPath(c));
    ASSERT_FALSE(expected.empty()) << "no recorded log at " << logPath(c);
    for (size_t i = 0; i < lines.size() && i < expected.size(); ++i)
        ASSERT_EQ(lines[i], expected[i]) << "first difference at line " << i + 1;
    EXPECT_EQ(lines.size(), expected.size());
}

INSTANTIATE_TEST_SUITE_P(
    TableLogs, TableLogReplay,
    ::testing::Values(LogCase{"cut_general_seed7", GameManager::CUT_MODE, 0, 7, 3},
                      LogCase{"hide_general_seed11", GameManager::HIDE_MODE, 0, 11, 3},
                      LogCase{"cut_delhi_seed23", GameManager::CUT_MODE, 1, 23, 2},
                      LogCase{"hide_london_seed31", GameManager::HIDE_MODE, 3, 31, 2},
                      LogCase{"hide_general_seed47", GameManager::HIDE_MODE, 0, 47, 4},
                      // Equal cards from three packs meet in a trick.
                      LogCase{"cut_general_3packs_seed5", GameManager::CUT_MODE, 0, 5, 3, 3},
                      LogCase{"hide_sydney_3packs_seed13", GameManager::HIDE_MODE, 5, 13, 3, 3}),
    [](const ::testing::TestParamInfo<LogCase>& info) { return std::string(info.param.name); });

} // namespace
