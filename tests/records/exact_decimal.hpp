// Exact decimal expansion of a 32-bit float and decimal rounding of it, ties
// to even, done with plain digit arithmetic so that it can check the program's
// number rendering without sharing its conversion routines.
#pragma once

#include <bit>
#include <cstdint>
#include <string>
#include <vector>

namespace exact_decimal {

// |v| written out in full: value = int_digits . frac_digits.
struct Decimal {
    std::string int_digits;   // no leading zeros; empty when |v| < 1
    std::string frac_digits;  // up to the last nonzero decimal; empty when none
};

namespace detail {

// Little-endian base-10^9 natural number.
using Limbs = std::vector<std::uint64_t>;
inline constexpr std::uint64_t limb_base = 1000000000;

inline void multiply(Limbs& n, std::uint64_t factor) {  // factor < 2^32
    std::uint64_t carry = 0;
    for (auto& limb : n) {
        const std::uint64_t t = limb * factor + carry;
        limb = t % limb_base;
        carry = t / limb_base;
    }
    while (carry != 0) {
        n.push_back(carry % limb_base);
        carry /= limb_base;
    }
}

inline std::string to_digits(const Limbs& n) {
    std::string s;
    for (auto it = n.rbegin(); it != n.rend(); ++it) {
        std::string part = std::to_string(*it);
        if (!s.empty()) part.insert(0, 9 - part.size(), '0');
        s += part;
    }
    const auto first = s.find_first_not_of('0');
    return first == std::string::npos ? std::string() : s.substr(first);
}

// Adds one unit in the last place of a digit string; a carry out of the
// first digit prepends a 1. Returns true when the string grew.
inline bool increment(std::string& digits) {
    for (auto i = digits.size(); i-- > 0;) {
        if (digits[i] != '9') {
            ++digits[i];
            return false;
        }
        digits[i] = '0';
    }
    digits.insert(digits.begin(), '1');
    return true;
}

// Whether digits followed by rest round up, ties to even. rest holds the
// dropped digits; tie is set when they are exactly one half.
inline bool rounds_up(const std::string& kept, const std::string& rest, bool& tie) {
    tie = false;
    if (rest.empty() || rest[0] < '5') return false;
    const bool beyond_half = rest.find_first_not_of('0', 1) != std::string::npos;
    if (rest[0] > '5' || beyond_half) return true;
    tie = true;
    const int last = kept.empty() ? 0 : kept.back() - '0';
    return last % 2 != 0;
}

}  // namespace detail

// The exact value of a finite float's magnitude.
inline Decimal expand(float v) {
    const auto bits = std::bit_cast<std::uint32_t>(v);
    const int biased = static_cast<int>((bits >> 23) & 0xFF);
    std::uint64_t mantissa = bits & 0x7FFFFF;
    int exponent = -149;  // value = mantissa * 2^exponent
    if (biased != 0) {
        mantissa |= 0x800000;
        exponent = biased - 150;
    }
    detail::Limbs n{mantissa};
    if (exponent >= 0) {
        for (int e = exponent; e > 0; e -= 16) detail::multiply(n, std::uint64_t{1} << (e < 16 ? e : 16));
        return {detail::to_digits(n), {}};
    }
    // mantissa / 2^k = mantissa * 5^k / 10^k.
    const int k = -exponent;
    for (int e = k; e > 0; e -= 13) {
        std::uint64_t p = 1;
        for (int i = 0; i < (e < 13 ? e : 13); ++i) p *= 5;
        detail::multiply(n, p);
    }
    std::string all = detail::to_digits(n);
    if (all.size() < static_cast<std::size_t>(k)) all.insert(0, k - all.size(), '0');
    Decimal d{all.substr(0, all.size() - k), all.substr(all.size() - k)};
    const auto first = d.int_digits.find_first_not_of('0');
    d.int_digits = first == std::string::npos ? std::string() : d.int_digits.substr(first);
    const auto last = d.frac_digits.find_last_not_of('0');
    d.frac_digits.resize(last == std::string::npos ? 0 : last + 1);
    return d;
}

// A magnitude rounded to a number of decimals.
struct Fixed {
    std::string int_digits;  // no leading zeros; empty when below 1
    std::string decimals;    // exactly the requested number
    bool tie = false;        // the dropped part was exactly one half
};

inline Fixed round_decimals(const Decimal& x, int d) {
    std::string frac = x.frac_digits;
    if (frac.size() < static_cast<std::size_t>(d)) frac.resize(d, '0');
    std::string kept = x.int_digits + frac.substr(0, d);
    const std::string rest = frac.substr(d);
    Fixed r;
    if (detail::rounds_up(kept, rest, r.tie)) detail::increment(kept);
    r.decimals = kept.substr(kept.size() - d);
    r.int_digits = kept.substr(0, kept.size() - d);
    const auto first = r.int_digits.find_first_not_of('0');
    r.int_digits = first == std::string::npos ? std::string() : r.int_digits.substr(first);
    return r;
}

// A nonzero magnitude rounded to sig significant digits: digits[0].digits[1..]
// times 10^exponent.
struct Scientific {
    std::string digits;
    int exponent = 0;
    bool tie = false;
};

inline Scientific round_significant(const Decimal& x, int sig) {
    const std::string all = x.int_digits + x.frac_digits;
    const auto lead = all.find_first_not_of('0');
    Scientific r;
    r.exponent = static_cast<int>(x.int_digits.size()) - 1 - static_cast<int>(lead);
    std::string kept = all.substr(lead, sig);
    kept.resize(sig, '0');
    const std::string rest = all.size() > lead + sig ? all.substr(lead + sig) : std::string();
    if (detail::rounds_up(kept, rest, r.tie) && detail::increment(kept)) {
        kept.pop_back();
        ++r.exponent;
    }
    r.digits = kept;
    return r;
}

}  // namespace exact_decimal
