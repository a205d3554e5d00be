#include "platform/engine/Host.h"

#include "platform/engine/Application.h"
#include "platform/engine/DevicePoll.h"
#include "platform/engine/Runtime.h"
#include "platform/engine/Time.h"

#include <algorithm>
#include <chrono>
#include <thread>

namespace Engine {

namespace {

// The host whose clock real time follows, if any.
const Host* s_realTimeHost = nullptr;

}  // namespace

WallClock& WallClock::Instance() {
    static WallClock clock;
    return clock;
}

double WallClock::Now() {
    return Time::wallClock();
}

void WallClock::SleepUntil(double seconds) {
    const double wait = seconds - Now();
    if (wait > 0) std::this_thread::sleep_for(std::chrono::duration<double>(wait));
}

Host::Host(double frameTime) : m_frameTime(frameTime) {
    DevicePoll::Install();
}

Host::~Host() {
    SetClock(nullptr);
}

void Host::SetClock(HostClock* clock) {
    m_clock = clock;
    if (clock) {
        FeedRealTime();
    } else if (s_realTimeHost == this) {
        Time::SetRealtimeSource(nullptr);  // real time carries on from the steps
        s_realTimeHost = nullptr;
    }
}

void Host::FeedRealTime() {
    // Again after an engine reset, which forgets the source.
    if (s_realTimeHost == this && Time::hasRealtimeSource()) return;
    HostClock* clock = m_clock;
    Time::SetRealtimeSource([clock] { return clock->Now(); });
    s_realTimeHost = this;
}

bool Host::Frame(double deltaTime) {
    if (m_clock) FeedRealTime();
    PumpEvents();
    if (Suspended()) return false;
    if (!m_eventSources.empty()) {
        const std::int64_t frame = Time::frameCount() + 1;
        // Copied: a source may remove itself.
        const std::vector<HostEventSource*> sources = m_eventSources;
        for (HostEventSource* source : sources) {
            if (std::find(m_eventSources.begin(), m_eventSources.end(), source) !=
                m_eventSources.end())
                source->Pump(frame);
        }
    }
    Runtime::Frame(deltaTime);
    return true;
}

void Host::AddEventSource(HostEventSource& source) {
    if (std::find(m_eventSources.begin(), m_eventSources.end(), &source) == m_eventSources.end())
        m_eventSources.push_back(&source);
}

void Host::RemoveEventSource(HostEventSource& source) {
    std::erase(m_eventSources, &source);
}

void Host::Step(double deltaTime) {
    (void)Frame(deltaTime);
}

int Host::RunFrames(int n, double frameTime) {
    return static_cast<int>(Run(n, frameTime, nullptr, nullptr));
}

bool Host::RunUntil(const std::function<bool()>& done, std::int64_t maxFrames) {
    bool met = false;
    Run(maxFrames, m_frameTime, done ? &done : nullptr, &met);
    return met;
}

std::int64_t Host::Run(std::int64_t maxFrames, double frameTime, const std::function<bool()>* done,
                       bool* met) {
    std::int64_t run = 0;
    std::int64_t framesRun = 0;
    auto isDone = [done, met] {
        if (!done || !(*done)()) return false;
        if (met) *met = true;
        return true;
    };
    // In real time: when the next frame is due and when the last one started.
    double due = m_clock ? m_clock->Now() : 0.0;
    double last = due;
    bool wasSuspended = false;
    while ((maxFrames < 0 || run < maxFrames) && !Application::quitRequested() && !isDone()) {
        if (!m_clock) {
            framesRun += Frame(frameTime) ? 1 : 0;
        } else {
            m_clock->SleepUntil(due);
            const double now = m_clock->Now();
            const double pace = PacedFrameTime(frameTime);
            // The first frame of a run, or the first after a suspension, has no previous one
            // to measure from.
            const double step = framesRun == 0 || wasSuspended ? pace : now - last;
            last = now;
            due += pace;
            // Started a frame or more late (a stall): the missed frames are
            // dropped, and the next is due a frame after this one.
            if (due <= now) due = now + pace;
            const bool ran = Frame(step);
            wasSuspended = !ran;
            framesRun += ran ? 1 : 0;
        }
        ++run;
    }
    if (done && !(met && *met)) isDone();
    // Asked during a frame or before the run: the notices go out once.
    if (Application::quitRequested()) Leave();
    return framesRun;
}

void Host::Pause(bool paused) {
    Application::SendPause(paused);
}

void Host::Quit() {
    if (!Application::IsQuitting()) Application::SendQuit();
}

void Host::Leave() {
    if (!Application::isPaused() && !Application::IsQuitting()) Pause(true);
    Quit();
}

void Host::Shutdown() {
    Leave();
    Runtime::Reset();
}

void Host::Reset() {
    Runtime::Reset();
}

}  // namespace Engine
