#pragma once

#include <QByteArray>

#include <atomic>
#include <utility>

// One rendered JSON text, made by the first reader that needs it and kept
// until the owner's next change drops it. Readers hold the node's state lock
// shared (or run on the thread that alone changes the state); drop runs with
// the lock held exclusively, so no reader still looks at the text it frees.
// Readers may fill it side by side: the first text stored wins, the others
// are thrown away.
class JsonCache {
public:
    JsonCache() = default;
    ~JsonCache() { drop(); }
    JsonCache(const JsonCache&) = delete;
    JsonCache& operator=(const JsonCache&) = delete;

    // The cached text; `render()` (returning QByteArray) makes it when there
    // is none. The reference lives until the next drop.
    template <class Render>
    const QByteArray& get(Render&& render) const
    {
        QByteArray* text = text_.load(std::memory_order_acquire);
        if (text)
            return *text;
        QByteArray* fresh = new QByteArray(std::forward<Render>(render)());
        if (text_.compare_exchange_strong(text, fresh, std::memory_order_acq_rel, std::memory_order_acquire))
            return *fresh;
        delete fresh;
        return *text;
    }
    void drop() { delete text_.exchange(nullptr, std::memory_order_acq_rel); }

private:
    mutable std::atomic<QByteArray*> text_{nullptr};
};
