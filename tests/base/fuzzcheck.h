#ifndef TESTS_BASE_FUZZCHECK_H
#define TESTS_BASE_FUZZCHECK_H

#include <string>

// The check of the fuzz feeds: when ok is false, prints "<feed>: <what> in:"
// and the input (line feeds kept, other bytes outside printable ASCII as
// \xNN), then aborts, so libFuzzer keeps the input and a test fails.
void FuzzCheck(bool ok, const char* feed, const char* what, const std::string& input);

#endif
