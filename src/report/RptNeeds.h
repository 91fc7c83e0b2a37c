#pragma once
// The needs-assessment report: the sales-situation results of a selection of
// respondents in tables against a standard.

namespace report {}  // namespace report
