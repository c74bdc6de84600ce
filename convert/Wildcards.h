#pragma once
// cmd and PowerShell hand a program "*.png" as it stands, where a Unix shell
// expands it: the Windows converter expands * and ? in the names it is given
// itself, as those users expect.

#include <string>
#include <vector>

// Each argument that names files (not an option, nor an option's value) and
// holds * or ? in its last part is replaced by the files that match it, in
// name order (letter case aside), each with the pattern's folder before it.
// A pattern that matches no file is named in unmatched, and nothing is
// returned for it.
std::vector<std::string> Expand_Wildcards(const std::vector<std::string>& arguments,
                                          std::vector<std::string>& unmatched);
