// The classical analysis in its two forms: plain, every running sum an
// extended loop as written; fast, the same bits with float and double
// arithmetic where that is provably exact (anova.cpp). The tests compare
// them.
#pragma once

#include "analysis/anova.hpp"

namespace analysis::classical {

enum class Form { plain, fast };

ClassicalFigures anova(const Table& data, const Table& dataln, Design design, float cf,
                       Work& work, Form form);

}  // namespace analysis::classical
