// The robust iteration core: the fast pass against the plain one, bit for
// bit, and the end of a level on a settled scale or on a repeated state.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <limits>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "analysis/anova.hpp"
#include "analysis/generated_sites.hpp"
#include "analysis/robust.hpp"

namespace {

using analysis::RobustFigures;
using analysis::robust::ext;
using analysis::robust::Level;
using analysis::robust::Outcome;
using analysis::robust::Tables;
using generated::Site;

constexpr float nan = std::numeric_limits<float>::quiet_NaN();
constexpr float inf = std::numeric_limits<float>::infinity();
constexpr float max_float = std::numeric_limits<float>::max();
constexpr float beta = 0.7785f;

std::uint32_t bits(float v) { return std::bit_cast<std::uint32_t>(v); }

// The clipping factor 1.5 * sqrt(df / n) as ranova forms it.
float clipping(int df, int n) {
    return static_cast<float>(static_cast<ext>(1.5f) *
                              std::sqrt(static_cast<ext>(df) / static_cast<ext>(n)));
}

// A level's scale and locations.
struct State {
    float as;
    std::vector<float> locations;

    bool operator==(const State& o) const {
        if (bits(as) != bits(o.as) || locations.size() != o.locations.size()) return false;
        for (std::size_t g = 0; g < locations.size(); ++g) {
            if (bits(locations[g]) != bits(o.locations[g])) return false;
        }
        return true;
    }
};

std::string shown(const State& s) {
    char buf[64];
    std::string text;
    std::snprintf(buf, sizeof buf, "scale %a, locations", static_cast<double>(s.as));
    text = buf;
    for (const float x : s.locations) {
        std::snprintf(buf, sizeof buf, " %a", static_cast<double>(x));
        text += buf;
    }
    return text;
}

struct Core : ::testing::Test {
    std::unique_ptr<Tables> tables = std::make_unique<Tables>();

    State pass(const Level& level, const State& from, analysis::robust::Pass with) {
        State to = from;
        to.as = with(level, from.as, to.locations.data(), *tables);
        return to;
    }
    State plain(const Level& level, const State& from) {
        return pass(level, from, analysis::robust::plain_pass);
    }
    State fast(const Level& level, const State& from) {
        return pass(level, from, analysis::robust::fast_pass);
    }
};

// Random levels and states of many shapes: ordinary values around the
// locations at magnitudes from subnormal to huge, equal analyses, signed
// zeros, subnormals, values near the float maximum, infinities, outliers,
// arbitrary bit patterns and NaNs; scales that make the limit equal a
// residual, zero, subnormal, huge, infinite and NaN scales.
class Sampler {
public:
    explicit Sampler(std::uint32_t seed) : rng_(seed) {}

    struct Case {
        std::vector<float> values;
        Level level;
        State state;
    };

    Case draw(int groups, int per) {
        Case c;
        const int special = pick(4);  // 0: no infinities or NaNs
        magnitude_ = std::ldexp(1.0f, pick(277) - 149);
        c.values.resize(static_cast<std::size_t>(groups) * per);
        c.state.locations.resize(static_cast<std::size_t>(groups));
        const int pools = 1 | pick(256);  // ordinary values always among them
        for (int g = 0; g < groups; ++g) {
            const float centre = magnitude_ * static_cast<float>(pick(2001) - 1000) / 16.0f;
            for (int k = 0; k < per; ++k) {
                float& v = c.values[g * per + k];
                v = value(centre, pools, special != 0);
                if (k > 0 && pick(4) == 0) v = c.values[g * per + k - 1];  // equal analyses
            }
            c.state.locations[g] = location(&c.values[g * per], per, centre, special != 0);
        }
        c.level.values = c.values.data();
        c.level.groups = groups;
        c.level.per = per;
        const float clips[] = {clipping(1, 2), clipping(1, 2), 1.5f, 1.0f, 0.0f,
                               clipping(groups - 1, groups)};
        c.level.clip = clips[pick(6)];
        c.level.divisor = (static_cast<ext>(pick(8)) * static_cast<ext>(beta)) *
                          static_cast<ext>(1 + pick(groups + 1));
        c.level.tolerant = pick(2) == 0;
        c.state.as = scale(c, special != 0);
        return c;
    }

private:
    int pick(int n) { return static_cast<int>(rng_() % static_cast<unsigned>(n)); }

    float value(float centre, int pools, bool special) {
        for (;;) {
            switch (pick(9)) {
                case 0:  // ordinary: a few steps of the magnitude off the centre
                    if (pools & 1) return centre + magnitude_ * static_cast<float>(pick(17) - 8) / 8.0f;
                    break;
                case 1:
                    if (pools & 2) return pick(2) ? 0.0f : -0.0f;
                    break;
                case 2:  // subnormal
                    if (pools & 4) {
                        return std::bit_cast<float>(
                            static_cast<std::uint32_t>((rng_() & 0x8000000Fu) | pick(3)));
                    }
                    break;
                case 3:
                    if (pools & 8) return (pick(2) ? 1.0f : -1.0f) * max_float / static_cast<float>(1 + pick(3));
                    break;
                case 4:  // outlier
                    if (pools & 16) return centre + magnitude_ * 1000.0f;
                    break;
                case 5: {  // any bit pattern but a NaN
                    if (!(pools & 32)) break;
                    float x;
                    do x = std::bit_cast<float>(static_cast<std::uint32_t>(rng_()));
                    while (std::isnan(x));
                    return x;
                }
                case 6:
                    if (special && (pools & 64) && pick(8) == 0) return pick(2) ? inf : -inf;
                    break;
                case 7:
                    if (special && (pools & 128) && pick(16) == 0) return nan;
                    break;
                default:  // close to the centre, in the last bits
                    if (pools & 1) return std::nextafter(centre, pick(2) ? inf : -inf);
                    break;
            }
        }
    }

    float location(const float* v, int per, float centre, bool special) {
        switch (pick(6)) {
            case 0:
                return v[0];
            case 1:
                return centre;
            case 2:
                return std::nextafter(v[per - 1], 0.0f);
            case 3:
                return special && pick(8) == 0 ? (pick(2) ? nan : inf) : centre;
            default: {  // the mean of the group, as the classical analysis forms it
                float sum = 0.0f;
                for (int k = 0; k < per; ++k) {
                    sum = static_cast<float>(static_cast<ext>(sum) + static_cast<ext>(v[k]));
                }
                return static_cast<float>(static_cast<ext>(sum) / static_cast<ext>(per));
            }
        }
    }

    float scale(const Case& c, bool special) {
        switch (pick(10)) {
            case 0:
                return 0.0f;
            case 1:
                return std::bit_cast<float>(static_cast<std::uint32_t>(1 + pick(1000)));
            case 2:
                return max_float / static_cast<float>(1 + pick(4));
            case 3:
                return special ? (pick(2) ? inf : nan) : 1.0f;
            case 4:
            case 5: {  // the limit equals, or nearly equals, a residual
                const int n = pick(static_cast<int>(c.values.size()));
                const float r = static_cast<float>(std::fabs(
                    static_cast<ext>(c.values[n]) -
                    static_cast<ext>(c.state.locations[n / c.level.per])));
                const float as = c.level.clip > 0 ? r / c.level.clip : r;
                return pick(2) ? as : std::nextafter(as, inf);
            }
            default:
                return magnitude_ * static_cast<float>(1 + pick(64)) / 16.0f;
        }
    }

    std::mt19937 rng_;
    float magnitude_ = 1.0f;
};

TEST_F(Core, FastPassEqualsPlainPassBitForBit) {
    Sampler sampler(20240611u);
    std::mt19937 rng(11u);
    // Groups of two (the duplicate design), of 3 to 10 (the analyses of a
    // sample or the samples of a site in larger designs), and of one or 16
    // and more (as the geochemical level's one group of all sites).
    const int pers[] = {2, 2, 2, 2, 1, 3, 4, 5, 3, 5, 6, 7, 9, 10, 16, 4};
    for (int trial = 0; trial < 80000; ++trial) {
        const int per = pers[trial % 16];
        const int groups = trial % 500 == 0 ? 1 + static_cast<int>(rng() % 4000) / per
                                            : 1 + static_cast<int>(rng() % 24);
        const Sampler::Case c = sampler.draw(groups, per);
        // The drawn state and the states of a few passes from it.
        State plain_state = c.state;
        State fast_state = c.state;
        for (int step = 0; step < 4; ++step) {
            plain_state = plain(c.level, plain_state);
            fast_state = fast(c.level, fast_state);
            ASSERT_EQ(fast_state, plain_state)
                << "trial " << trial << ", pass " << step + 1 << ", " << groups << " groups of "
                << per << "\nfast:  " << shown(fast_state) << "\nplain: " << shown(plain_state);
        }
    }
}

TEST_F(Core, FastPassEqualsPlainPassInLargeLevelsOfPairs) {
    // Levels of 1000 groups of two and more, whose passes add sixteen
    // squares at a time: the duplicate design's analytical and sampling
    // levels of 500 to 2000 sites.
    Sampler sampler(20251216u);
    std::mt19937 rng(17u);
    for (int trial = 0; trial < 400; ++trial) {
        const int groups = 1000 + static_cast<int>(rng() % 3001);
        const Sampler::Case c = sampler.draw(groups, 2);
        State plain_state = c.state;
        State fast_state = c.state;
        for (int step = 0; step < 4; ++step) {
            plain_state = plain(c.level, plain_state);
            fast_state = fast(c.level, fast_state);
            ASSERT_EQ(fast_state, plain_state) << "trial " << trial << ", pass " << step + 1 << ", " << groups
                                               << " groups";
        }
    }
}

TEST_F(Core, FastDistanceEqualsPlainDistanceBitForBit) {
    // The values of random levels from their locations, and pairs at the
    // edges: a difference beyond the float maximum, one exact only in the
    // extended format, subnormals, signed zeros, infinities.
    const auto check = [](float v, float b) {
        const float fast = analysis::robust::fast_distance(v, b);
        const float plain = analysis::robust::plain_distance(v, b);
        if (std::isnan(plain)) {
            ASSERT_TRUE(std::isnan(fast)) << v << " - " << b;
        } else {
            ASSERT_EQ(bits(fast), bits(plain)) << v << " - " << b;
        }
    };
    const float edges[][2] = {
        {max_float, -max_float}, {-max_float, max_float}, {0x1p24f, 0x1p-40f}, {1.0f, 0x1p-30f},
        {0x1p-149f, -0x1p-149f}, {0.0f, -0.0f},           {-0.0f, 0.0f},        {inf, inf},
        {inf, -inf},             {nan, 1.0f},             {3.0f, 3.0f},         {-5.5f, 2.25f},
    };
    for (const auto& e : edges) check(e[0], e[1]);
    Sampler sampler(20251215u);
    for (int trial = 0; trial < 20000; ++trial) {
        const Sampler::Case c = sampler.draw(1 + trial % 24, 1 + trial % 5);
        for (int g = 0; g < c.level.groups; ++g)
            for (int k = 0; k < c.level.per; ++k)
                check(c.values[static_cast<std::size_t>(g * c.level.per + k)], c.state.locations[static_cast<std::size_t>(g)]);
    }
}

TEST_F(Core, ResidualRoundingOntoTheLimit) {
    // The double residual 2^24 - 2^-26 rounds to 2^24, the limit; the
    // extended one stays below it. Unclipped or clipped, the float is 2^24.
    const std::vector<float> values = {0x1p24f, -0x1p24f, 3.0f, 0x1p24f};
    const Level level{values.data(), 2, 2, 1.0f, 2.0L, false};
    for (const float location : {0x1p-26f, -0x1p-26f, 0x1p-40f}) {
        const State start{0x1p24f, {location, 0.0f}};
        EXPECT_EQ(fast(level, start), plain(level, start)) << location;
    }
}

// The iteration core against the plain loop: passes until the scale equals
// the scale at the start of the pass (or, at a tolerant level, differs from
// it by less than 1e-7 of the new scale), with no other end.
Outcome plain_loop(const Level& level, State& state, Tables& tables, int give_up) {
    for (int passes = 1; passes <= give_up; ++passes) {
        const float as1 = state.as;
        state.as = analysis::robust::plain_pass(level, as1, state.locations.data(), tables);
        if (analysis::robust::settles(level, as1, state.as)) return {passes, true};
    }
    return {give_up, false};
}

// The iteration, which every test here checks with its record of the last
// pass as well: the record leaves the passes and the end state as they are,
// and one plain pass from the recorded start reaches that end state.
Outcome iterate(const Level& level, State& state, Tables& tables) {
    State recorded_end = state;
    std::vector<float> start_locations(state.locations.size());
    analysis::robust::Start last{nan, start_locations.data()};
    const Outcome recorded = analysis::robust::iterate(level, recorded_end.as, recorded_end.locations.data(),
                                                       tables, analysis::robust::fast_pass, &last);
    const Outcome o = analysis::robust::iterate(level, state.as, state.locations.data(), tables);
    EXPECT_EQ(recorded.passes, o.passes);
    EXPECT_EQ(recorded.settled, o.settled);
    EXPECT_EQ(recorded_end, state);
    State from_last{last.scale, start_locations};
    from_last.as = analysis::robust::plain_pass(level, from_last.as, from_last.locations.data(), tables);
    EXPECT_EQ(from_last, state) << "a plain pass from the recorded start";
    return o;
}

// The geochemical level of a variable of six sites of one-decimal values
// (alternating_sites below): its values are the site locations that the
// sampling level settles on. From the second pass on, its scale and location
// alternate between two states, the relative change of the scale staying
// just above 1e-7.
struct Alternating {
    std::vector<float> labs = {0x1.64ccccp+2f, 0x1.8e6668p+2f, 0x1.d66666p+2f,
                               0x1.b26666p+3f, 0x1.7e6666p+3f, 0x1.9cp+3f};
    Level level{labs.data(), 1, 6, clipping(5, 6),
                static_cast<ext>(5) * static_cast<ext>(beta), true};
    State start{0x1.3b9518p+2f, {0x1.34ccccp+3f}};  // as ranova starts it
};

TEST_F(Core, AlternatingLevelStopsAtItsFirstRepeatedState) {
    const Alternating a;
    // The plain passes: every state new until pass 4 repeats pass 2, and the
    // scale never settles.
    std::vector<State> states = {a.start};
    for (int p = 1; p <= 6; ++p) {
        states.push_back(plain(a.level, states.back()));
        EXPECT_FALSE(analysis::robust::settles(a.level, states[p - 1].as, states[p].as));
    }
    for (int p = 1; p <= 3; ++p) {
        for (int q = 0; q < p; ++q) EXPECT_FALSE(states[p] == states[q]) << p << ", " << q;
    }
    EXPECT_EQ(states[4], states[2]);
    EXPECT_EQ(states[5], states[3]);
    EXPECT_FALSE(states[3] == states[2]);

    State s = a.start;
    const Outcome o = iterate(a.level, s, *tables);
    EXPECT_EQ(o.passes, 4);
    EXPECT_FALSE(o.settled);
    EXPECT_EQ(s, states[4]);

    // From a state on the cycle, the start itself recurs first.
    State on_cycle = states[3];
    const Outcome again = iterate(a.level, on_cycle, *tables);
    EXPECT_EQ(again.passes, 2);
    EXPECT_FALSE(again.settled);
    EXPECT_EQ(on_cycle, states[3]);
}

TEST_F(Core, HalvingScaleSettlesAtZeroAsThePlainLoopDoes) {
    // Values 0 and 1 and a location between them: both residuals are
    // winsorised to the limit, the mean winsorised residual is 0 and nothing
    // moves, so the scale halves each pass (divisor 8) until its square
    // underflows and the scale settles at zero.
    const std::vector<float> values = {0.0f, 1.0f};
    const Level halving{values.data(), 1, 2, 1.0f, 8.0L, false};
    State s{0.25f, {0.5f}};
    State reference = s;
    const Outcome o = iterate(halving, s, *tables);
    const Outcome plain_o = plain_loop(halving, reference, *tables, 1000);
    EXPECT_TRUE(o.settled);
    EXPECT_EQ(o.passes, plain_o.passes);
    EXPECT_EQ(o.passes, 75);
    EXPECT_EQ(s, reference);
}

TEST_F(Core, NotANumberScaleRepeats) {
    // Like one site at the geochemical level: no degrees of freedom, so the
    // scale is 0/0 and stays so while the location stays put.
    const std::vector<float> labs = {2.5f};
    const Level one_site{labs.data(), 1, 1, clipping(0, 1), 0.0L, true};
    for (const float as : {nan, -nan, 1.0f}) {
        State s{as, {2.5f}};
        const State after_one = plain(one_site, s);
        const Outcome o = iterate(one_site, s, *tables);
        EXPECT_FALSE(o.settled);
        EXPECT_TRUE(std::isnan(s.as));
        EXPECT_EQ(s.locations[0], 2.5f);
        // Pass 1 repeats the start when the start holds the same NaN as 0/0;
        // otherwise pass 2 repeats pass 1.
        EXPECT_EQ(o.passes, bits(as) == bits(after_one.as) ? 1 : 2) << as;
    }
}

// The first pass after which the state settles or equals an earlier state,
// found by keeping every state; nullopt if there is none within `give_up`.
std::optional<Outcome> first_end(const Level& level, State& state, Tables& tables, int give_up) {
    std::vector<State> states = {state};
    for (int passes = 1; passes <= give_up; ++passes) {
        const float as1 = state.as;
        state.as = analysis::robust::plain_pass(level, as1, state.locations.data(), tables);
        if (analysis::robust::settles(level, as1, state.as)) return Outcome{passes, true};
        for (const State& earlier : states) {
            if (earlier == state) return Outcome{passes, false};
        }
        states.push_back(state);
    }
    return std::nullopt;
}

TEST_F(Core, IterationEndsAtTheFirstSettledOrRepeatedState) {
    Sampler sampler(77u);
    std::mt19937 rng(13u);
    int repeats = 0;
    int compared = 0;
    for (int trial = 0; trial < 3000; ++trial) {
        const int per = 1 + static_cast<int>(rng() % 4);
        const Sampler::Case c = sampler.draw(1 + static_cast<int>(rng() % 6), per);
        State reference = c.state;
        const std::optional<Outcome> expected = first_end(c.level, reference, *tables, 400);
        if (!expected) continue;
        ++compared;
        State s = c.state;
        const Outcome o = iterate(c.level, s, *tables);
        ASSERT_EQ(o.passes, expected->passes) << "trial " << trial;
        ASSERT_EQ(o.settled, expected->settled) << "trial " << trial;
        ASSERT_EQ(s, reference) << "trial " << trial;
        if (!o.settled) ++repeats;
    }
    EXPECT_GT(compared, 2000);
    EXPECT_GT(repeats, 20);
}

TEST_F(Core, FrozenLevelsEndWhereThePlainLoopEnds) {
    // Groups of two values on both sides of their location, or both equal
    // to it, whose residuals are all winsorised: the locations stay, and the
    // scale shrinks or grows by about the same factor each pass, through the
    // subnormal range down to zero, or up until residuals are no longer
    // winsorised. Some levels break the pattern: a group with one value at
    // its location or both on one side, a location of -0; and some have
    // values with few bits, whose squares are ties.
    std::mt19937 rng(31u);
    auto pick = [&rng](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
    int compared = 0;
    for (int trial = 0; trial < 400; ++trial) {
        const int groups = 1 + pick(trial % 10 == 0 ? 600 : 40);
        const float magnitude = std::ldexp(1.0f, pick(200) - 100);
        const bool few_bits = trial % 3 == 0;
        std::vector<float> values(2 * static_cast<std::size_t>(groups));
        State start{0.0f, std::vector<float>(static_cast<std::size_t>(groups))};
        float least = inf;
        for (int g = 0; g < groups; ++g) {
            float& b = start.locations[g];
            b = magnitude * static_cast<float>(pick(2001) - 1000);
            auto off = [&] {
                return few_bits ? magnitude * static_cast<float>(1 + pick(8))
                                : magnitude * (1.0f + static_cast<float>(pick(1 << 20)) * 0x1p-20f);
            };
            const int kind = pick(trial % 7 == 0 ? 60 : 1000);
            if (kind < 300) {  // both at the location
                values[2 * g] = values[2 * g + 1] = b;
                if (kind == 0) b = values[2 * g] = values[2 * g + 1] = -0.0f;
                continue;
            }
            float low = b - off();
            float high = b + off();
            if (kind == 300) high = b;  // one value at the location
            if (kind == 301) low = high + off();  // both on one side
            if (pick(2)) std::swap(low, high);
            values[2 * g] = low;
            values[2 * g + 1] = high;
            least = std::min({least, std::fabs(low - b), std::fabs(high - b)});
        }
        const float clip = clipping(1, 2);
        const Level level{values.data(), groups, 2, clip,
                          (static_cast<ext>(1 + pick(4)) * static_cast<ext>(beta)) *
                              static_cast<ext>(groups),
                          false};
        // A scale whose limit winsorises every residual, or most.
        start.as = least / clip * (pick(4) == 0 ? 2.0f : 0.5f + 0.4f * static_cast<float>(pick(100)) / 100);
        if (!std::isfinite(start.as)) start.as = magnitude;
        State reference = start;
        const Outcome plain = plain_loop(level, reference, *tables, 20000);
        if (!plain.settled) continue;
        ++compared;
        State s = start;
        const Outcome o = iterate(level, s, *tables);
        ASSERT_EQ(o.passes, plain.passes) << "trial " << trial;
        ASSERT_TRUE(o.settled) << "trial " << trial;
        ASSERT_EQ(s, reference) << "trial " << trial;
    }
    EXPECT_GT(compared, 300);
}

// The variable of the robust analysis, set up as the program does.
struct Variable {
    analysis::Table data{};
    analysis::Table dataln{};
    analysis::Work work{};
    int nlabs = 0;

    void load(const std::vector<Site>& sites) {
        nlabs = static_cast<int>(sites.size());
        for (int i = 0; i < nlabs; ++i) {
            for (int q = 0; q < 4; ++q) {
                data[i][q / 2][q % 2] = sites[i][q];
                dataln[i][q / 2][q % 2] = static_cast<float>(
                    static_cast<double>(std::log(static_cast<ext>(sites[i][q]))));
            }
        }
    }
    // A variable of any design, its logarithms as the program reads them.
    void load(const generated::Study& s) {
        nlabs = s.design.nlabs;
        nbatch = s.design.nbatch;
        nreps = s.design.nreps;
        s.fill(data);
        for (int i = 0; i < nlabs; ++i)
            for (int j = 0; j < nbatch; ++j)
                for (int k = 0; k < nreps; ++k)
                    dataln[i][j][k] = static_cast<float>(static_cast<double>(std::log(static_cast<ext>(data[i][j][k]))));
    }
    int nbatch = 2;
    int nreps = 2;
    bool staggered = false;
    void data_from(const Variable& o) {
        std::memcpy(data, o.data, sizeof data);
        std::memcpy(dataln, o.dataln, sizeof dataln);
        nlabs = o.nlabs;
        nbatch = o.nbatch;
        nreps = o.nreps;
        staggered = o.staggered;
    }
    analysis::Design design() const { return {nlabs, nbatch, nreps, staggered}; }

    RobustFigures analyse(analysis::robust::Pass pass) {
        analysis::anova(data, dataln, design(), 2.0f, work);
        return analysis::robust::ranova(data, design(), 2.0f, work, pass);
    }
};

std::unique_ptr<Variable> variable(const std::vector<Site>& sites) {
    auto v = std::make_unique<Variable>();
    v->load(sites);
    return v;
}

void expect_same_figures(const RobustFigures& a, const RobustFigures& b, const std::string& what) {
    const float RobustFigures::*fields[] = {
        &RobustFigures::sl,      &RobustFigures::sb,      &RobustFigures::se,
        &RobustFigures::smo,     &RobustFigures::var_l,   &RobustFigures::var_b,
        &RobustFigures::var_e,   &RobustFigures::sm,      &RobustFigures::share_l,
        &RobustFigures::share_b, &RobustFigures::share_e, &RobustFigures::smp,
        &RobustFigures::rel_b,   &RobustFigures::rel_e,   &RobustFigures::rel_m,
        &RobustFigures::am,      &RobustFigures::total_sd, &RobustFigures::u,
        &RobustFigures::eu,      &RobustFigures::eu_rel,  &RobustFigures::u_site,
        &RobustFigures::eu_site_rel};
    for (std::size_t f = 0; f < std::size(fields); ++f) {
        EXPECT_EQ(bits(a.*fields[f]), bits(b.*fields[f])) << what << ", figure " << f;
    }
    for (int level = 0; level < 3; ++level) {
        EXPECT_EQ(a.passes[level], b.passes[level]) << what << ", level " << level;
    }
    EXPECT_EQ(a.unsettled, b.unsettled) << what;
}

// Six sites of one-decimal values whose geochemical level alternates (the
// Alternating level above).
const std::vector<Site> alternating_sites = {
    {6, 5.9f, 5.1f, 5.3f},         {6.5f, 6.3f, 6, 6.1f},         {7.5f, 7.6f, 7.2f, 7.1f},
    {13.8f, 13.7f, 13.3f, 13.5f}, {11.8f, 11.7f, 12.1f, 12.2f}, {12.6f, 12.8f, 13, 13.1f}};

// Four sites, one analysis not a number.
const std::vector<Site> nan_sites = {{10.1f, 10.3f, 10.9f, 11.2f},
                                     {12.0f, 12.2f, 12.6f, 12.4f},
                                     {9.0f, 9.4f, nan, 9.8f},
                                     {14.2f, 14.0f, 13.1f, 13.3f}};

// Whole robust analyses with fast and with plain passes.
class Both {
public:
    void expect_fast_equals_plain(const std::vector<Site>& sites, const std::string& what,
                                  bool staggered = false) {
        fast_->load(sites);
        plain_->load(sites);
        fast_->staggered = plain_->staggered = staggered;
        compare(what);
    }
    void expect_fast_equals_plain(const generated::Study& study, const std::string& what) {
        fast_->load(study);
        plain_->load(study);
        fast_->staggered = plain_->staggered = false;
        compare(what);
    }

private:
    void compare(const std::string& what) {
        const RobustFigures fast = fast_->analyse(analysis::robust::fast_pass);
        expect_same_figures(fast, plain_->analyse(analysis::robust::plain_pass), what);
        // The analysis that keeps the record of its last passes gives the
        // same bits.
        Variable& v = *recorded_;
        v.data_from(*fast_);
        analysis::anova(v.data, v.dataln, v.design(), 2.0f, v.work);
        expect_same_figures(analysis::ranova(v.data, v.design(), 2.0f, v.work, *last_), fast,
                            what + ", recorded");
        for (int i = 0; i < fast_->nlabs; ++i) {
            EXPECT_EQ(bits(fast_->work.labs[i]), bits(plain_->work.labs[i])) << what << ", " << i;
            for (int j = 0; j < fast_->nbatch; ++j) {
                EXPECT_EQ(bits(fast_->work.batch[i][j]), bits(plain_->work.batch[i][j])) << what;
            }
        }
    }

public:

private:
    std::unique_ptr<Variable> fast_ = std::make_unique<Variable>();
    std::unique_ptr<Variable> plain_ = std::make_unique<Variable>();
    std::unique_ptr<Variable> recorded_ = std::make_unique<Variable>();
    std::unique_ptr<analysis::LastPasses> last_ = std::make_unique<analysis::LastPasses>();
};

TEST(RobustAnalysis, FastPassesGiveThePlainFigures) {
    const std::vector<std::pair<std::string, std::vector<Site>>> examples = {
        {"two sites", {{10, 12, 14, 16}, {20, 22, 24, 26}}},
        {"outlier",
         {{10.1f, 10.3f, 10.9f, 11.2f},
          {12.0f, 12.2f, 12.6f, 12.4f},
          {9.0f, 9.4f, 10.1f, 9.8f},
          {14.2f, 14.0f, 13.1f, 13.3f},
          {11.0f, 11.1f, 10.2f, 25.0f}}},
        {"subnormal scale", {{10, 10, 11, 11}, {12, 12, 12.5f, 12.5f}, {9, 9.4f, 10, 10}}},
        {"all equal", {{5, 5, 5, 5}, {5, 5, 5, 5}, {5, 5, 5, 5}}},
        {"zeros", {{0, 0, 0, 0}, {0, 0, 0, 0}}},
        {"zero mean", {{-1, -1, 1, 1}, {1, 1, -1, -1}}},
        {"one site", {{1, 2, 3, 4}}},
        {"no sites", {}},
        {"NaN", nan_sites},
        {"alternating", alternating_sites},
        {"infinity", {{1, 2, 3, inf}, {2, 3, 4, 5}, {3, 4, 5, 7}}},
        {"huge", {{3e38f, -3e38f, 3e38f, 3e38f}, {1, 2, 3, 4}, {-3e38f, 1, 2, 3}}},
        {"2000 sites", generated::many_sites(analysis::mlabs)},
    };
    Both both;
    for (const auto& [what, sites] : examples) {
        both.expect_fast_equals_plain(sites, what);
        both.expect_fast_equals_plain(sites, what + ", staggered", true);
    }

    // Generated variables: one-decimal values with many equal analyses, at
    // magnitudes from 1e-30 to 1e30, some with zeros and outliers.
    std::mt19937 rng(3u);
    auto pick = [&rng](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
    for (int trial = 0; trial < 300; ++trial) {
        std::vector<Site> sites(static_cast<std::size_t>(2 + pick(trial % 10 == 0 ? 400 : 12)));
        const float scale = std::pow(10.0f, static_cast<float>(pick(61) - 30));
        for (Site& s : sites) {
            const int location = 50 + pick(100);
            for (int j = 0; j < 2; ++j) {
                const int sample = location + pick(11) - 5;
                for (int k = 0; k < 2; ++k) {
                    int tenths = sample + (k == 1 && pick(2) ? pick(5) - 2 : 0);
                    if (trial % 4 == 1 && pick(30) == 0) tenths *= 20;
                    s[2 * j + k] = trial % 4 == 2 && pick(20) == 0
                                       ? 0.0f
                                       : static_cast<float>(tenths / 10.0) * scale;
                }
            }
        }
        both.expect_fast_equals_plain(sites, "generated " + std::to_string(trial), trial % 3 == 0);
    }
}

TEST(RobustAnalysis, FastPassesGiveThePlainFiguresInLargerDesigns) {
    // Generated variables of more samples of a site or more analyses of a
    // sample: one-decimal values with many equal analyses, at magnitudes
    // from 1e-30 to 1e30, some with zeros, outliers or a NaN; normal values;
    // and the largest tables.
    const analysis::Design designs[] = {{0, 3, 2}, {0, 2, 3}, {0, 4, 5}, {0, 10, 2},
                                        {0, 3, 3}, {0, 2, 5}, {0, 5, 4}, {0, 7, 3}};
    std::mt19937 rng(29u);
    std::mt19937_64 normal_rng(29u);
    auto pick = [&rng](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
    Both both;
    for (int trial = 0; trial < 400; ++trial) {
        analysis::Design d = designs[trial % 8];
        const int most = analysis::median_capacity / (d.nbatch * d.nreps);
        d.nlabs = trial % 50 < 8 ? most : 2 + pick(trial % 10 == 0 ? 300 : 20);
        generated::Study study{d, {}};
        if (trial % 5 == 4) {
            study = generated::normal_study(normal_rng, d, {10, 1 + pick(3) * 0.5, 1}, 0.05);
        } else {
            const float scale = std::pow(10.0f, static_cast<float>(pick(61) - 30));
            for (int i = 0; i < d.nlabs; ++i) {
                const int location = 50 + pick(100);
                for (int j = 0; j < d.nbatch; ++j) {
                    const int sample = location + pick(11) - 5;
                    for (int k = 0; k < d.nreps; ++k) {
                        int tenths = sample + (k > 0 && pick(2) ? pick(5) - 2 : 0);
                        if (trial % 5 == 1 && pick(30) == 0) tenths *= 20;
                        float x = static_cast<float>(tenths / 10.0) * scale;
                        if (trial % 5 == 2 && pick(20) == 0) x = 0;
                        if (trial % 50 == 3 && pick(200) == 0) x = nan;
                        study.values.push_back(x);
                    }
                }
            }
        }
        both.expect_fast_equals_plain(study, "trial " + std::to_string(trial) + ", " + std::to_string(d.nlabs) +
                                                 " sites of " + std::to_string(d.nbatch) + " x " +
                                                 std::to_string(d.nreps));
    }
}

void expect_passes(const RobustFigures& r, int analytical, int sampling, int geochemical) {
    EXPECT_EQ(r.passes[0], analytical);
    EXPECT_EQ(r.passes[1], sampling);
    EXPECT_EQ(r.passes[2], geochemical);
}

TEST(RobustAnalysis, AlternatingVariableIsUnsettled) {
    auto v = variable(alternating_sites);
    const RobustFigures r = v->analyse(analysis::robust::fast_pass);
    EXPECT_TRUE(r.unsettled);
    expect_passes(r, 4, 4, 4);
    const Alternating a;
    for (int i = 0; i < 6; ++i) EXPECT_EQ(bits(v->work.labs[i]), bits(a.labs[i])) << i;
    EXPECT_EQ(bits(r.am), bits(0x1.32eefp+3f));
}

TEST(RobustAnalysis, NotANumberValueLeavesTheSamplingLevelUnsettled) {
    // The NaN analysis makes its sample location NaN, and the sampling
    // level's starting scale (a median over a NaN) NaN; the first pass
    // repeats that state. The geochemical level, all NaN, likewise.
    auto v = variable(nan_sites);
    const RobustFigures r = v->analyse(analysis::robust::fast_pass);
    EXPECT_TRUE(r.unsettled);
    expect_passes(r, 18, 1, 1);
    EXPECT_TRUE(std::isnan(v->work.msb));
    EXPECT_TRUE(std::isnan(r.am));
}

TEST(RobustAnalysis, SlowSettlingLevelEndsWhereThePlainLoopEnds) {
    // One-decimal data whose analytical level needs 283,477 passes.
    auto v = variable(generated::one_decimal_sites());
    const int nlabs = v->nlabs;
    analysis::anova(v->data, v->dataln, v->design(), 2.0f, v->work);

    // The analytical level as ranova starts it: the classical sample means,
    // the median absolute residual, or the classical scale when that is 0.
    std::vector<float> values;
    State reference{0.0f, {}};
    for (int i = 0; i < nlabs; ++i) {
        for (int j = 0; j < 2; ++j) {
            reference.locations.push_back(v->work.batch[i][j]);
            for (int k = 0; k < 2; ++k) {
                values.push_back(v->data[i][j][k]);
                v->work.ws[values.size() - 1] = static_cast<float>(std::fabs(
                    static_cast<ext>(v->data[i][j][k]) - static_cast<ext>(v->work.batch[i][j])));
            }
        }
    }
    reference.as = analysis::median(v->work.ws, 4 * nlabs, v->work);
    ASSERT_EQ(reference.as, 0.0f);  // more than half the analyses are equal
    reference.as = static_cast<float>(std::sqrt(static_cast<ext>(v->work.mse)));
    const Level analytical{values.data(), 2 * nlabs, 2, clipping(1, 2),
                           ((static_cast<ext>(1) * static_cast<ext>(beta)) * 2) * nlabs, false};
    auto tables = std::make_unique<Tables>();
    const Outcome plain = plain_loop(analytical, reference, *tables, 1000000);
    ASSERT_TRUE(plain.settled);
    EXPECT_EQ(plain.passes, 283477);

    const RobustFigures r = analysis::ranova(v->data, v->design(), 2.0f, v->work);
    EXPECT_FALSE(r.unsettled);
    EXPECT_EQ(r.passes[0], plain.passes);
    EXPECT_EQ(bits(v->work.mse),
              bits(static_cast<float>(static_cast<ext>(reference.as) * reference.as)));
    for (int i = 0; i < nlabs; ++i) {
        for (int j = 0; j < 2; ++j) {
            ASSERT_EQ(bits(v->work.batch[i][j]), bits(reference.locations[2 * i + j])) << i;
        }
    }
}

}  // namespace
