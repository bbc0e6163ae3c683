#include "f2c.hpp"

#include <gtest/gtest.h>

#include <cerrno>
#include <cfenv>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ios>
#include <limits>
#include <ostream>
#include <stdio.h> // NOLINT(modernize-deprecated-headers): fileno is POSIX's
#include <string>
#include <system_error>
#include <unistd.h>
#include <utility>

namespace {

// Read in place: a real passed by value goes through an x87 register on
// i386, which would quiet a signaling NaN.
std::uint32_t bits(const real &x)
{
    std::uint32_t u;
    std::memcpy(&u, &x, sizeof u);
    return u;
}

void check(bool ok, const char *what)
{
    if (!ok)
        throw std::system_error(errno, std::generic_category(), what);
}

// Runs swap_(c, d) with stdout, libf2c's unit 6, sent to a file, and
// returns the records it wrote.
std::string swap_capturing(real *c, real *d)
{
    check(std::fflush(stdout) == 0, "fflush");
    std::FILE *file = std::tmpfile();
    check(file != nullptr, "tmpfile");
    const int saved = dup(STDOUT_FILENO);
    check(saved >= 0 && dup2(fileno(file), STDOUT_FILENO) >= 0, "dup2");
    swap_(c, d);
    check(std::fflush(stdout) == 0 && dup2(saved, STDOUT_FILENO) >= 0 && close(saved) == 0, "restore stdout");
    std::string text(256, '\0');
    check(std::fseek(file, 0, SEEK_SET) == 0, "fseek");
    text.resize(std::fread(text.data(), 1, text.size(), file));
    const bool closed = std::fclose(file) == 0; // inside check(), cppcheck 2.17 takes it for a use after free
    check(closed, "fclose");
    return text;
}

struct Case {
    const char *name;
    real c;              // first variable on entry; the second holds 2.34
    std::uint32_t d;     // bits of the second variable afterwards
    const char *shown_c; // the F6.3 fields of the records that differ
    const char *shown_d; // from case to case: c on entry, d afterwards
};

void PrintTo(const Case &k, std::ostream *os) { *os << k.name; }

// A table's row names its test.
template <typename Row> std::string row_name(const testing::TestParamInfo<Row> &row)
{
    return row.param.name;
}

constexpr real inf = std::numeric_limits<real>::infinity();
constexpr std::uint32_t bits_2_34 = 0x4015C28F;
constexpr std::uint32_t bits_2p31 = 0x4F000000; // 2147483648.0
constexpr std::uint32_t bits_minus_2p31 = 0xCF000000;

class SwapCase : public testing::TestWithParam<Case> {};

TEST_P(SwapCase, TruncatesIntoSecondAndCopiesIntoFirst)
{
    const Case &k = GetParam();
    real c = k.c;
    real d = 2.34F;
    const std::string records = swap_capturing(&c, &d);
    EXPECT_EQ(bits(c), bits_2_34);
    EXPECT_EQ(bits(d), k.d) << "second variable is " << d;
    EXPECT_EQ(records, std::string(" C IS ") + k.shown_c + " AND D IS  2.340\n" + //
                           " C IS  2.340 AND D IS " + k.shown_d + "\n");
}

INSTANTIATE_TEST_SUITE_P(
    Values, SwapCase,
    testing::Values(Case{"listing", 5.6F, 0x40A00000, " 5.600", " 5.000"},
                    Case{"negative", -5.6F, 0xC0A00000, "-5.600", "-5.000"},
                    Case{"whole", 3.0F, 0x40400000, " 3.000", " 3.000"},
                    // -0.5 truncates to the integer 0, which converts to +0.0, not -0.0.
                    Case{"minus_half", -0.5F, 0x00000000, " -.500", "  .000"},
                    // The largest and smallest floats whose truncation fits in 32 bits.
                    Case{"largest_fitting", 2147483520.0F, 0x4EFFFFFF, "******", "******"},
                    Case{"smallest_fitting", -2147483648.0F, bits_minus_2p31, "******", "******"},
                    // Beyond the range the temporary saturates; NaN gives 0.
                    Case{"two_to_31", 2147483648.0F, bits_2p31, "******", "******"},
                    Case{"below_minus_two_to_31", -2147483904.0F, bits_minus_2p31, "******", "******"},
                    Case{"huge", 1.0e30F, bits_2p31, "******", "******"},
                    Case{"infinity", inf, bits_2p31, "   inf", "******"},
                    Case{"minus_infinity", -inf, bits_minus_2p31, "  -inf", "******"},
                    Case{"nan", std::numeric_limits<real>::quiet_NaN(), 0x00000000, "   nan", "  .000"}),
    row_name<Case>);

// Signaling NaNs, which an x87 load quiets: the second variable's bits reach
// the first as they are, and a NaN in the first still truncates to 0.
struct NanCase {
    const char *name;
    std::uint32_t c;       // the first variable's bits on entry
    std::uint32_t d;       // the second's, which the first holds afterwards
    std::uint32_t d_after; // the second's afterwards
};

void PrintTo(const NanCase &k, std::ostream *os) { *os << k.name; }

class SignalingNan : public testing::TestWithParam<NanCase> {};

TEST_P(SignalingNan, ReachesTheFirstUnchanged)
{
    const NanCase &k = GetParam();
    real c;
    real d;
    std::memcpy(&c, &k.c, sizeof c);
    std::memcpy(&d, &k.d, sizeof d);
    swap_capturing(&c, &d);
    EXPECT_EQ(bits(c), k.d) << std::hex << "first variable 0x" << bits(c);
    EXPECT_EQ(bits(d), k.d_after) << std::hex << "second variable 0x" << bits(d);
}

constexpr std::uint32_t bits_5_6 = 0x40B33333;
constexpr std::uint32_t bits_5 = 0x40A00000;

INSTANTIATE_TEST_SUITE_P(Values, SignalingNan,
                         testing::Values(NanCase{"second", bits_5_6, 0x7FA00001, bits_5},
                                         NanCase{"second_least", bits_5_6, 0x7F800001, bits_5},
                                         NanCase{"second_negative", bits_5_6, 0xFFA00001, bits_5},
                                         NanCase{"first", 0x7FA00001, bits_2_34, 0x00000000},
                                         NanCase{"both", 0xFF800001, 0x7F800001, 0x00000000}),
                         row_name<NanCase>);

// A rounding mode for as long as it lives; the mode before comes back
// however the test ends, a failed ASSERT included.
class RoundingMode {
  public:
    explicit RoundingMode(int mode) : saved_(std::fegetround()), set_(std::fesetround(mode) == 0) {}
    RoundingMode(const RoundingMode &) = delete;
    RoundingMode &operator=(const RoundingMode &) = delete;
    RoundingMode(RoundingMode &&) = delete;
    RoundingMode &operator=(RoundingMode &&) = delete;
    ~RoundingMode() { std::fesetround(saved_); }
    [[nodiscard]] bool set() const { return set_; }

  private:
    int saved_;
    bool set_;
};

TEST(Swap, TruncatesTowardZeroInEveryRoundingMode)
{
    for (const int mode : {FE_TONEAREST, FE_UPWARD, FE_DOWNWARD, FE_TOWARDZERO}) {
        const RoundingMode rounding(mode);
        ASSERT_TRUE(rounding.set()) << "mode " << mode;
        for (const auto &[in, out] : {std::pair{5.6F, 5.0F}, {-5.6F, -5.0F}, {5.4F, 5.0F}, {-5.4F, -5.0F}}) {
            real c = in;
            real d = 2.34F;
            swap_capturing(&c, &d);
            EXPECT_EQ(d, out) << "mode " << mode << ", first variable " << in;
            EXPECT_EQ(bits(c), bits_2_34) << "mode " << mode;
        }
    }
}

TEST(Swap, SameVariableTwiceKeepsItsWholePart)
{
    real x = 5.6F;
    EXPECT_EQ(swap_capturing(&x, &x), " C IS  5.600 AND D IS  5.600\n C IS  5.000 AND D IS  5.000\n");
    EXPECT_EQ(x, 5.0F);
}

} // namespace
