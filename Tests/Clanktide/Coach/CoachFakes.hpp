#pragma once

#include "Clanktide/Coach/VorkaConnection.hpp"

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace coach_test {

// Requests kept until the test answers them; a cancelled one can no longer be answered.
class FakeTransport : public platform::net::HttpTransport {
public:
    struct Sent {
        platform::net::HttpRequest request;
        Completion completion;
        bool cancelled = false;
        bool answered = false;
        std::string path() const { return request.url.substr(request.url.find("/api/vorka/") + 11); }
        nlohmann::json body() const { return nlohmann::json::parse(request.body); }
        // Relies on the credential being the first header; with no headers at all this throws.
        std::string credential() const { return request.headers.at(0).second; }
    };

    platform::net::RequestToken send(platform::net::HttpRequest request, Completion completion) override
    {
        auto sent = std::make_shared<Sent>(Sent{std::move(request), std::move(completion)});
        sent_.push_back(sent);
        // Clearing the completion also releases whatever it captured, and the entry stays in the
        // list so that count still includes it.
        return platform::net::RequestToken([sent] {
            sent->cancelled = true;
            sent->completion = nullptr;
        });
    }

    // Returns the entries in sending order, answered and cancelled ones included. It is a new
    // list, so requests sent while a caller walks it do no harm.
    std::vector<std::shared_ptr<Sent>> sent(const std::string& path) const
    {
        std::vector<std::shared_ptr<Sent>> out;
        for (auto& s : sent_)
            if (s->path() == path) out.push_back(s);
        return out;
    }
    std::size_t count(const std::string& path) const { return sent(path).size(); }
    std::shared_ptr<Sent> pending(const std::string& path) const
    {
        for (auto& s : sent(path))
            if (!s->answered && !s->cancelled) return s;
        return nullptr;
    }
    // Answers the oldest open request of the path; false when there is none.
    bool answer(const std::string& path, platform::net::HttpResult result)
    {
        auto s = pending(path);
        if (!s) return false;
        // Marked and moved out before the call, because the completion may send again, answer
        // another request or cancel its own token. None of these can then reach this completion or
        // destroy it while it runs.
        s->answered = true;
        auto completion = std::move(s->completion);
        completion(std::move(result));
        return true;
    }
    bool answer(const std::string& path, int status, const std::string& body)
    {
        return answer(path, platform::net::HttpResponse{status, "application/json", {}, body});
    }
    bool answer(const std::string& path, const nlohmann::json& body)
    {
        return answer(path, 200, body.dump());
    }

private:
    std::vector<std::shared_ptr<Sent>> sent_;
};

// Blocks run in time order when the test moves the clock.
class VirtualScheduler : public clanktide::CoachScheduler {
public:
    double now = 0;

    clanktide::CoachTimer after(double seconds, std::function<void()> block) override
    {
        auto entry = std::make_shared<Entry>(Entry{now + seconds, order_++, std::move(block)});
        // The order number breaks ties: two blocks due at the same time run in the order they were
        // queued.
        entries_.push_back(entry);
        return clanktide::CoachTimer([entry] { entry->block = nullptr; });
    }

    // Runs everything due up to now + seconds, blocks queued meanwhile included.
    void advance(double seconds = 0)
    {
        const double until = now + seconds;
        for (;;) {
            // Cancelled entries are the ones with an empty block; they go first so that they
            // cannot be picked as the next one due.
            std::erase_if(entries_, [](auto& e) { return !e->block; });
            auto next = std::min_element(entries_.begin(), entries_.end(), [](auto& a, auto& b) {
                return a->due != b->due ? a->due < b->due : a->order < b->order;
            });
            if (next == entries_.end() || (*next)->due > until) break;
            auto entry = *next;
            // Removed before it runs, since a block that queues another changes the list and would
            // invalidate the iterator.
            entries_.erase(next);
            // The clock reads the block's own due time while it runs. A block that requeues itself
            // every second therefore runs at 1, 2 and 3 during advance(3) from 0, and one that
            // requeues with no delay would keep the loop going for good.
            now = std::max(now, entry->due);
            auto block = std::move(entry->block);
            block();
        }
        // The clock reaches the full target even when nothing was due.
        now = until;
    }

private:
    struct Entry {
        double due;
        long order;
        std::function<void()> block;
    };
    std::vector<std::shared_ptr<Entry>> entries_;
    long order_ = 0;
};

} // namespace coach_test
