// A front end that keeps every event instead of showing it, to be replayed later on the real one.
// A dataset computed on another thread talks to one of these; the calling thread replays the
// events in dataset order, so the user sees exactly what a one-at-a-time batch would show.
#pragma once

#include "core/Frontend.h"

#include <vector>

namespace kestrava {

class DeferredFrontend : public Frontend {
public:
    // Hands every kept event to `target`, in order.
    void replay(Frontend& target) const
    {
        for (const FrontendEvent& e : events_)
            target.handle(e);
    }
    void clear() { events_.clear(); }
    bool empty() const { return events_.empty(); }

    void handle(const FrontendEvent& e) override { events_.push_back(e); }

private:
    std::vector<FrontendEvent> events_;
};

}  // namespace kestrava
