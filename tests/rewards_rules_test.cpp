// The reward games' rules and the saved date-times they rest on, without any scene.
#include <gtest/gtest.h>

#include <array>
#include <cmath>

#include "platform/date_time.h"
#include "platform/random.h"
#include "platform/time.h"
#include "platform/trusted_clock.h"
#include "rewards/scratch_rules.h"
#include "rewards/spinner_rules.h"

namespace dt = engine::datetime;

namespace {

// In seconds: decode takes zone offsets in this unit, while anything added to a tick count is
// first multiplied by dt::kTicksPerSecond.
constexpr int64_t kHour = 3600;

TEST(GiftText, LocalInstantsAreWrittenAsUniversalTicksWithTheTopBitSet) {
    struct Case {
        int y, mo, d, h, mi;
        int64_t offsetSeconds;  // of the local zone
        const char* text;
    };
    // The text is the UTC tick count with bit 63 set, printed as a signed number. Year 1 has zero
    // ticks, so only the top bit is left and the smallest int64 comes out; each later instant lies
    // that many ticks above it.
    const Case cases[] = {
        {2026, 12, 23, 10, 0, 5 * kHour + 1800, "-8584036066854775808"},  // +05:30
        {2026, 12, 23, 4, 30, 0, "-8584036066854775808"},                  // the same instant in UTC
        {2026, 12, 23, 0, 0, -5 * kHour, "-8584036048854775808"},          // New York, 05:00 UTC
        {1970, 1, 1, 0, 0, 0, "-8602016068854775808"},
        {1, 1, 1, 0, 0, 0, "-9223372036854775808"},
    };
    for (const auto& c : cases) {
        // Wall time minus the zone's offset gives UTC: 10:00 at +05:30 becomes 04:30, so the first
        // two rows share one text.
        const int64_t utc = dt::fromCivil(c.y, c.mo, c.d, c.h, c.mi) - c.offsetSeconds * dt::kTicksPerSecond;
        EXPECT_EQ(dt::encodeLocal(utc), c.text) << c.y << "-" << c.mo << "-" << c.d;
        // The offset is passed but must not shift the result, because a text with the top bit set
        // already holds UTC.
        EXPECT_EQ(dt::decode(c.text, c.offsetSeconds), utc) << c.text;
    }
}

TEST(GiftText, ReadsEveryKindAndTheUnicodeMinusButNothingElse) {
    const int64_t utc = dt::fromCivil(2026, 12, 23, 4, 30);
    const int64_t ist = 5 * kHour + 1800;
    // Universal kind: the ticks with bit 62 set; unspecified: a local wall time.
    const std::string universal = std::to_string(int64_t(uint64_t(utc) | (uint64_t(1) << 62)));
    EXPECT_EQ(dt::decode(universal, ist), utc);
    // With neither kind bit set the ticks are wall time, so decode takes the offset away: 10:00 at
    // +05:30 reads as 04:30 UTC.
    EXPECT_EQ(dt::decode(std::to_string(utc + ist * dt::kTicksPerSecond), ist), utc);
    // The literal is split because a hex escape takes in every hex digit that follows; joined up,
    // the 8 would become part of \x92.
    EXPECT_EQ(dt::decode("\xE2\x88\x92" "8584036066854775808", ist), utc) << "U+2212 minus";
    EXPECT_EQ(dt::decode("  -8584036066854775808\n", ist), utc);
    // The whole text must be one number that fits: a lone or doubled sign, trailing letters, a
    // fraction with exponent and twenty nines are each refused, though surrounding white space is
    // accepted above.
    for (const char* bad : {"", "-", "abc", "12abc", "--8584036066854775808", "-8584036066854775808x",
                            "99999999999999999999", "1.5e18", "+-1", "\xE2\x88\x92"}) {
        EXPECT_FALSE(dt::decode(bad, 0).has_value()) << bad;
    }
    // Past year 9999.
    EXPECT_FALSE(dt::decode(std::to_string(dt::kMaxTicks + 1), 0).has_value());
}

TEST(TrustedClock, AWallClockChangedMidRunChangesNothing) {
    engine::Time::reset();
    const int64_t start = 1'798'000'000'000'000;  // microseconds since 1970
    engine::TrustedClock::beginAt(start, /*followVirtual=*/true);
    engine::TrustedClock::setOffsetSeconds(0);
    const int64_t t0 = engine::TrustedClock::nowUtcTicks();
    // A tick is 100 ns, so one microsecond is ten ticks.
    EXPECT_EQ(t0, dt::kUnixEpochTicks + start * 10);
    engine::Time::advance(2'500'000);  // 2.5 s of virtual time; the wall clock is never read again
    EXPECT_EQ(engine::TrustedClock::nowUtcTicks() - t0, 25'000'000);
    // The offset is added on top of the elapsed time and does not restart it: 2.5 s plus 43260 s
    // past t0.
    engine::TrustedClock::setOffsetSeconds(43260);
    EXPECT_EQ(engine::TrustedClock::nowUtcTicks() - t0, 25'000'000 + 43260 * dt::kTicksPerSecond);
    // The offset and the virtual time are static state, so both are put back for whichever test
    // runs next in this process.
    engine::TrustedClock::setOffsetSeconds(0);
    engine::Time::reset();
}

// ---- wheel ----------------------------------------------------------------------------

TEST(SpinnerRules, EightThousandSeededSpinsAreUniformOverTheEightPrizes) {
    // A fixed seed makes the draws repeatable, so the chi-square limit below gives the same
    // verdict on each run.
    engine::Random::seed(2026);
    std::array<int, spinner::kSegments> counts{};
    constexpr int kSpins = 8000;
    for (int i = 0; i < kSpins; ++i) {
        const auto d = spinner::draw();
        // These are ASSERTs because the index is used on the counts array just below, which has no
        // bounds check of its own.
        ASSERT_GE(d.index, 0);
        ASSERT_LT(d.index, spinner::kSegments);
        ASSERT_LE(std::fabs(d.jitter), spinner::kJitterDegrees);
        ++counts[size_t(d.index)];
    }
    const double expected = double(kSpins) / spinner::kSegments;
    double chi2 = 0;
    // With 1000 spins expected per segment, one that came up 1050 times adds 2500 / 1000 = 2.5 to
    // the sum.
    for (int c : counts) chi2 += (c - expected) * (c - expected) / expected;
    EXPECT_LT(chi2, 24.3) << "7 degrees of freedom, p = 0.001";
    EXPECT_GT(counts[7], 0) << "the last segment is drawn too";
}

TEST(SpinnerRules, TheWheelStopsWithItsSegmentUnderThePointer) {
    for (int index = 0; index < spinner::kSegments; ++index) {
        for (float jitter : {-10.f, -3.5f, 0.f, 9.99f}) {
            const float angle = spinner::kRestAngle + spinner::turnBy({index, jitter});
            const auto l = spinner::landing(angle);
            EXPECT_EQ(l.index, index) << index << " " << jitter;
            // The sign flips: a jitter of -3.5 lands 3.5 off centre. The tolerance absorbs float
            // rounding in the summed angle.
            EXPECT_NEAR(l.offCentre, -jitter, 1e-3) << index << " " << jitter;
        }
    }
}

TEST(SpinnerRules, FreeSpinClockFromTheStoredGift) {
    const int64_t now = dt::fromCivil(2026, 12, 24, 12, 0);
    const int64_t inTwoHours = now + 2 * kHour * dt::kTicksPerSecond;
    struct Case {
        const char* name;
        std::optional<std::string> stored;
        int64_t gift;
        bool rewrite;
    };
    // A stored time may lie at most kFreeSpinTicks ahead, which is twelve hours: thirty hours is
    // cut to twelve, two hours is kept. The cut does not ask for a rewrite; only an absent or
    // unreadable value does.
    const Case cases[] = {
        {"absent: due now", std::nullopt, now, true},
        {"unreadable: due now", std::string("garbage"), now, true},
        {"ahead by two hours", dt::encodeLocal(inTwoHours), inTwoHours, false},
        {"a clock that was ahead, or is behind now", dt::encodeLocal(now + 30 * kHour * dt::kTicksPerSecond),
         now + spinner::kFreeSpinTicks, false},
        {"in the past", dt::encodeLocal(now - 1), now - 1, false},
    };
    for (const auto& c : cases) {
        const auto g = spinner::loadGift(c.stored, now, 3600);
        EXPECT_EQ(g.gift, c.gift) << c.name;
        EXPECT_EQ(g.rewrite, c.rewrite) << c.name;
    }
    // The boundary counts as due, while a single tick still to go does not.
    EXPECT_TRUE(spinner::freeSpinDue(now, now));
    EXPECT_FALSE(spinner::freeSpinDue(now + 1, now));
}

TEST(SpinnerRules, CountdownShowsHoursMinutesAndSeconds) {
    const int64_t s = dt::kTicksPerSecond;
    EXPECT_EQ(spinner::formatRemaining(spinner::kFreeSpinTicks), "12:00:00");
    // Part seconds are dropped, not rounded, so one tick below twelve hours already shows
    // 11:59:59.
    EXPECT_EQ(spinner::formatRemaining(spinner::kFreeSpinTicks - 1), "11:59:59");
    EXPECT_EQ(spinner::formatRemaining(3 * 3600 * s + 7 * 60 * s + 9 * s), "03:07:09");
    // A time already past is held at zero and shows no minus sign.
    EXPECT_EQ(spinner::formatRemaining(-5 * s), "00:00:00");
}

// ---- scratch card -----------------------------------------------------------------------

TEST(ScratchRules, FacesAreUniform) {
    engine::Random::seed(99);
    std::array<int, scratch::kFaceCount> counts{};
    constexpr int kCards = 5000;
    // The face is used as an index unchecked, so drawFace must stay within 0 to kFaceCount - 1; a
    // negative one would turn into a huge size_t.
    for (int i = 0; i < kCards; ++i) ++counts[size_t(scratch::drawFace())];
    const double expected = double(kCards) / scratch::kFaceCount;
    double chi2 = 0;
    for (int c : counts) chi2 += (c - expected) * (c - expected) / expected;
    EXPECT_LT(chi2, 18.47) << "4 degrees of freedom, p = 0.001";
}

TEST(ScratchRules, ACardPaysOnceByCollectOrDouble) {
    struct Case {
        int face;
        int collect, doubled;
    };
    // Doubling pays twice the collect amount, except that faces 1 and 3, worth nothing when
    // collected, pay 500. Face 7 is outside the drawn range and pays nothing either way.
    const Case cases[] = {{0, 500, 1000}, {1, 0, 500}, {2, 1500, 3000}, {3, 0, 500}, {4, 1000, 2000}, {7, 0, 0}};
    using K = scratch::Payout::Kind;
    for (const auto& c : cases) {
        // A Payout remembers that it has paid, so each single choice needs a fresh one; the third
        // takes both choices in turn.
        scratch::Payout a, b, both;
        EXPECT_EQ(a.take(c.face, K::Collect), c.collect) << c.face;
        EXPECT_EQ(b.take(c.face, K::Double), c.doubled) << c.face;
        EXPECT_EQ(both.take(c.face, K::Collect), c.collect);
        EXPECT_EQ(both.take(c.face, K::Double), 0) << "collect then double pays once";
        EXPECT_TRUE(both.paid());
    }
    EXPECT_EQ(scratch::infoLine(0), scratch::kNoDiamonds);
    EXPECT_EQ(scratch::infoLine(1), scratch::kHaveDiamonds);
}

} // namespace
