#pragma once
// The window model's side of its live channel: the starter that AppModel::startLive() calls, and
// the five callbacks it installs. Another member's change is applied to the window's core on one
// apply chain, in the order the channel hands them over; a change the core refuses leaves the
// window out of step with the server, so the window reopens the project rather than drift.
#include "Window/WindowHooks.h"

#include <functional>
#include <memory>

class AppModel;
class LiveChannel;

// The window's channel with its callbacks installed, not yet connected.
std::shared_ptr<LiveChannel> liveChannelFor(AppModel& model, const LiveStart& start);
std::function<std::shared_ptr<WindowLive>(const LiveStart&)> liveStarterFor(AppModel& model);
