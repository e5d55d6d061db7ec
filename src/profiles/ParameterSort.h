#pragma once

// A profile parameter's "Sort": the editor that shows it. A profile file
// stores the number; no other number is a sort.
namespace ParameterSort {

constexpr int Video = 1;
constexpr int Audio = 2;
constexpr int Advanced = 3;

// The sorts in the order their editors stand.
constexpr int All[] = {Video, Audio, Advanced};

constexpr bool IsSort(int number)
{
    return number >= Video && number <= Advanced;
}

} // namespace ParameterSort
