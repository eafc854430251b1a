#pragma once
// The VERSION argument of `talmoor-stamp set`, written as the window's selectors show it.

#include <cstdint>
#include <optional>
#include <string_view>

// A release "V.MM.m" (e.g. "12.34.5") or a beta "M.MMb" (e.g. "3.07b") becomes its version
// number; any other text, including one the selectors could not show, gives nothing.
std::optional<int32_t> ParseVersionArgument(std::string_view text);
