#pragma once

// The main window's fixed layout in pixels: a top strip, the main region
// with the task list beside the profile column, and the bottom strip.
namespace MainWindowLayout {

constexpr int ClientWidth = 812;
constexpr int ClientHeight = 547;
constexpr int TopHeight = 15;
constexpr int BottomHeight = 90;
constexpr int ProfileWidth = 260;
constexpr int StripWidth = 10;
constexpr int MainWidth = ClientWidth - ProfileWidth;
constexpr int MiddleHeight = ClientHeight - TopHeight - BottomHeight;
constexpr int ToolbarHeight = 62;
constexpr int PreviewHeight = 225;
constexpr int ProfileCaptionHeight = 21;
// The parameter editors' scroll box below the caption, to the bottom.
constexpr int ScrollBoxLeft = 6;
constexpr int ScrollBoxWidth = 237;
constexpr int BottomPanelWidth = 637;

} // namespace MainWindowLayout
