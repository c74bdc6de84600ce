#pragma once
// The name of a replacing file's temporary: ".gridmosa-<12 hex digits>.tmp",
// the same length whatever the target is called, random so that files staged
// at once (from several threads) do not meet.

#include <string>

std::string Temporary_Name();
