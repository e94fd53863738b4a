// Byte-exact rendering of 32-bit reals: the fixed w.d field of a formatted
// record and the 16-character real item of a free-form record.
#pragma once

namespace records {

inline constexpr int free_real_width = 16;

// Writes exactly w bytes into out (w >= 1): v rounded to d decimals from the
// exact value the float holds, ties to even, right-aligned; asterisks when it
// does not fit; NaN and the infinities in their own forms.
void render_fixed(char* out, float v, int w, int d);

// Writes exactly free_real_width bytes into out: the free-form real item,
// nine significant digits, readable back to the same bits.
void render_free_real(char* out, float v);

// The same by the general path alone (std::to_chars on the exact value); the
// fast forms above compute the common fields from integer arithmetic on the
// float's bits and give every other value to these, which are their
// reference.
void render_fixed_plain(char* out, float v, int w, int d);
void render_free_real_plain(char* out, float v);

}  // namespace records
