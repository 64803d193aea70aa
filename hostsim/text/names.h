// Names as a person types them, for controls, options and items: blanks
// (spaces and tabs) around a name do not count, nor does the case of its
// letters, so "object" names "   Object   ".
#pragma once

#include <string>

namespace hostsim {

// `text` without the spaces and tabs at its ends.
std::string trimmed(const std::string &text);
// Whether `a` and `b` are one name: equal once trimmed, case aside.
bool sameWords(const std::string &a, const std::string &b);

}  // namespace hostsim
