#include "platform/invoke_pump.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/log.h"

// The queue is an intrusive multi-producer single-consumer list. Its one linearisation point is the
// exchange of `tail_` in Enqueue: the order of those exchanges is the order the actions run in. After
// the exchange the producer links the previous tail to its node; until that store lands the owner
// cannot walk past the previous node, and Run waits for it (a window of a few instructions, longer
// only when the producer is descheduled right there).
//
// `head_` is a consumed node: its action has run (or it is the first node, which never had one). The
// oldest queued action sits in head_->next. Running it makes that node the new head_ and frees the old.

namespace platform {

struct alignas(64) InvokePump::Node {  // a line each: producers fill nodes side by side
    std::atomic<Node*> next{nullptr};  // queue link while queued, free-list link while idle
    Action action;
};

namespace {

using Node = InvokePump::Node;

/// Idle nodes for every pump of the process. Each thread keeps a private stock it takes nodes from
/// without any shared access. An empty stock takes the whole shared free stack at once (one exchange,
/// so there is no ABA hazard, and no walk along the chain, whose nodes another thread wrote last); only
/// when the stack is empty too does the pool grow, by a chunk. Owner threads give back the nodes of a
/// whole Run in one push. Chunks are never freed: the pool lives for the process. A thread's stock is
/// at most what was free when it refilled, so the pool holds at most about the most nodes ever queued
/// at once for each thread that queues.
class NodePool {
public:
    static NodePool& Get() {
        static NodePool* pool = new NodePool();  // never destroyed: threads return stocks as they end
        return *pool;
    }

    /// A chain of idle nodes linked through `next`, ending in nullptr; never empty.
    Node* TakeAll() {
        if (Node* all = free_.exchange(nullptr, std::memory_order_acquire))
            return all;
        return Grow();
    }

    /// Gives back the chain `first`..`last` (linked through `next`). Any thread.
    void GiveBack(Node* first, Node* last) {
        Node* top = free_.load(std::memory_order_relaxed);
        do {
            last->next.store(top, std::memory_order_relaxed);
        } while (
            !free_.compare_exchange_weak(top, first, std::memory_order_release, std::memory_order_relaxed));
    }

    static Node* LastOf(Node* chain) {
        while (Node* next = chain->next.load(std::memory_order_relaxed)) chain = next;
        return chain;
    }

private:
    static constexpr size_t ChunkNodes = 64;

    Node* Grow() {
        auto chunk = std::make_unique<Node[]>(ChunkNodes);
        for (size_t i = 0; i + 1 < ChunkNodes; ++i)
            chunk[i].next.store(&chunk[i + 1], std::memory_order_relaxed);
        Node* first = chunk.get();
        std::lock_guard lock(chunksMutex_);
        chunks_.push_back(std::move(chunk));
        return first;
    }

    std::atomic<Node*> free_{nullptr};
    std::mutex chunksMutex_;
    std::vector<std::unique_ptr<Node[]>> chunks_;  // guarded by chunksMutex_; every node ever made
};

/// This thread's idle nodes, handed back to the pool when the thread ends.
struct ThreadStock {
    Node* first = nullptr;

    ~ThreadStock() {
        if (first)
            NodePool::Get().GiveBack(first, NodePool::LastOf(first));
    }

    Node* Take() {
        if (!first)
            first = NodePool::Get().TakeAll();
        Node* node = first;
        first = node->next.load(std::memory_order_relaxed);
        if (first)
            __builtin_prefetch(first, 1);  // the owner thread had it last: fetch it while this one is used
        node->next.store(nullptr, std::memory_order_relaxed);
        return node;
    }
};

thread_local ThreadStock t_stock;

/// The node after `node`, waiting for a producer that has queued it but not linked it yet.
Node* LinkedNext(Node* node) {
    Node* next = node->next.load(std::memory_order_acquire);
    for (int spins = 0; !next; ++spins) {
        if (spins >= 64)
            std::this_thread::yield();
        next = node->next.load(std::memory_order_acquire);
    }
    return next;
}

}  // namespace

InvokePump::InvokePump()
    : tail_(t_stock.Take()),
      head_(tail_.load(std::memory_order_relaxed)),
      owner_(std::this_thread::get_id()) {}

InvokePump::~InvokePump() {
    Node* last = tail_.load(std::memory_order_acquire);
    Node* first = head_;
    for (Node* node = head_; node != last;) {
        node = LinkedNext(node);
        node->action = nullptr;
    }
    NodePool::Get().GiveBack(first, last);
}

void InvokePump::Enqueue(Action action) {
    if (!action) {
        log::Warning("[InvokePump::Enqueue] dropped an empty action");
        return;
    }
    Node* node = t_stock.Take();
    node->action = std::move(action);
    Node* previous = tail_.exchange(node, std::memory_order_acq_rel);
    // `previous` cannot be freed before this store: Run frees a node only after walking past it.
    previous->next.store(node, std::memory_order_release);
}

size_t InvokePump::PendingCount() const {
    if (!IsOwnerThread()) {
        log::Error("[InvokePump::PendingCount] called off the owner thread; counted nothing");
        return 0;
    }
    Node* const last = tail_.load(std::memory_order_acquire);
    size_t count = 0;
    for (Node* node = head_; node != last; node = LinkedNext(node)) ++count;
    return count;
}

size_t InvokePump::Run() {
    if (!IsOwnerThread()) {
        log::Error("[InvokePump::Run] called off the owner thread; nothing run");
        return 0;
    }
    if (running_) {
        log::Error("[InvokePump::Run] called from inside a running action; nothing run");
        return 0;
    }
    // Everything queued up to here, and nothing queued later, belongs to this run.
    Node* const last = tail_.load(std::memory_order_acquire);
    if (last == head_)
        return 0;

    // Consumed nodes go back to the pool in one push when the run ends, also when an action throws.
    struct Batch {
        InvokePump& pump;
        Node* const freedFirst;
        Node* freedLast = nullptr;  // the consumed chain freedFirst..freedLast stays linked through `next`
        size_t ran = 0;
        ~Batch() {
            pump.running_ = false;
            if (freedLast)
                NodePool::Get().GiveBack(freedFirst, freedLast);
        }
    } batch{*this, head_};
    running_ = true;
    while (head_ != last) {
        Node* node = LinkedNext(head_);
        // Producers take their nodes in memory order, so the nodes after this one in memory are likely
        // the next ones queued: fetch them while this action runs rather than one at a time.
        const auto at = reinterpret_cast<uintptr_t>(node);
        for (uintptr_t ahead = 1; ahead <= 4; ++ahead)
            __builtin_prefetch(reinterpret_cast<const void*>(at + ahead * sizeof(Node)));
        batch.freedLast = head_;
        head_ = node;  // consumed from here on, whether its action returns or throws
        ++batch.ran;
        struct Clear {
            Action& action;
            ~Clear() { action = nullptr; }  // the captures die here, on the owner thread
        } clear{node->action};
        node->action();
    }
    return batch.ran;
}

}  // namespace platform
