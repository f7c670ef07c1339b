#pragma once

#include <QString>

#include <vector>

class SettingsStore;

// The lines of the balance overview: for each stock account in list order
// its name at x = 30 and its balance at x = 300, the first line at y = 50
// (top of the text), each further one 30 pixels lower, in a 20-pixel font.
namespace BalanceOverview {

constexpr int kFontPixels = 20;
constexpr int kNameX = 30;
constexpr int kAmountX = 300;
constexpr int kFirstY = 50;
constexpr int kLineStep = 30;

struct Text
{
    int x;
    int y;
    QString text;
};

std::vector<Text> texts(const SettingsStore &settings);

} // namespace BalanceOverview
