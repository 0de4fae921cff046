#include "platform/invoke_pump.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <new>
#include <vector>

#include "platform/log.h"

// The queue is an intrusive multi-producer single-consumer list. Its one linearisation point is the
// exchange of `tail_` in Enqueue: the order of those exchanges is the order the actions run in. After
// the exchange the producer writes, into its own node, the node it followed. The owner walks those
// links back from the newest node to `head_` and links the nodes forward as it goes; a node whose
// producer has not written its link yet makes Run wait for it (a window of a few instructions, longer
// only when the producer is descheduled right there).
//
// `head_` is a consumed node: its action has run (or it is the first node, which never had one). The
// oldest queued action sits in the node after it.
//
// So a producer writes only cache lines of its own: the nodes it fills, which it takes from a block of
// its own node after node and asks for ahead, by address, before it fills them (the exchange waits
// until every store before it has its cache line, and a line still held by the owner thread would
// make each Enqueue wait for the other core). The owner's forward link sits on a line of its own. A
// block goes back to the pool when every one of its nodes has been consumed; the owner counts them per
// block and settles once per block it passed (per Run).

namespace platform {

struct alignas(128) InvokePump::Node {
    union {
        Action action;  // alive from Enqueue until the owner has run or dropped it
    };
    std::atomic<Node*> before{nullptr};  // written by its producer just after queuing: the node it followed
    alignas(64) Node* after = nullptr;   // owner thread only: the next node, once a Run has walked back past

    Node() {}
    ~Node() {}
};

namespace {

using Node = InvokePump::Node;

constexpr size_t BlockBytes = 8192;

struct Block;

struct alignas(128) BlockHeader {
    // Nodes handed out from this block and not consumed yet, plus those its thread has yet to hand
    // out. The one that brings it to zero gives the block back.
    std::atomic<int> outstanding{0};
    Block* nextFree = nullptr;  // the pool's link while idle
};

constexpr int NodesPerBlock = static_cast<int>((BlockBytes - sizeof(BlockHeader)) / sizeof(Node));

struct Block {
    BlockHeader header;
    Node nodes[NodesPerBlock];
};
static_assert(sizeof(Block) <= BlockBytes);

/// Asks for both cache lines of `node` with the intent to write them, so that the stores which fill it
/// find the lines owned by this core rather than shared with the owner thread's.
inline void PrefetchForWrite(const Node* node) {
    const char* at = reinterpret_cast<const char*>(node);
#if defined(__x86_64__)
    // Every x86-64 processor decodes it (older ones as a no-op); compilers emit it only when told to.
    asm volatile("prefetchw %0" : : "m"(at[0]));
    asm volatile("prefetchw %0" : : "m"(at[64]));
#else
    __builtin_prefetch(at, 1);
    __builtin_prefetch(at + 64, 1);
#endif
}

Block* BlockOf(const Node* node) {
    return reinterpret_cast<Block*>(reinterpret_cast<uintptr_t>(node) & ~(BlockBytes - 1));
}

/// Idle blocks for every pump of the process, behind one lock that a producer takes once per block it
/// fills and the owner once per block it has emptied. Blocks are never freed: the pool lives for the
/// process, and it holds about as many blocks as were ever in use at once.
class BlockPool {
public:
    static BlockPool& Get() {
        static BlockPool* pool = new BlockPool();  // never destroyed: threads return blocks as they end
        return *pool;
    }

    Block* Take() {
        std::lock_guard lock(mutex_);
        if (Block* block = free_) {
            free_ = block->header.nextFree;
            block->header.nextFree = nullptr;
            return block;
        }
        void* memory = ::operator new (BlockBytes, std::align_val_t{BlockBytes});
        Block* block = new (memory) Block();
        all_.push_back(block);
        return block;
    }

    void GiveBack(Block* block) {
        std::lock_guard lock(mutex_);
        block->header.nextFree = free_;
        free_ = block;
    }

    /// Settles `count` consumed (or never handed out) nodes of `block`.
    void Settle(Block* block, int count) {
        if (count > 0 && block->header.outstanding.fetch_sub(count, std::memory_order_acq_rel) == count)
            GiveBack(block);
    }

    size_t Made() {
        std::lock_guard lock(mutex_);
        return all_.size();
    }

private:
    std::mutex mutex_;
    Block* free_ = nullptr;    // guarded by mutex_: idle blocks, linked through nextFree
    std::vector<Block*> all_;  // guarded by mutex_: every block ever made, so none is ever lost track of
};

/// This thread's block, handed back when the thread ends.
struct ThreadStock {
    Block* block = nullptr;
    int used = NodesPerBlock;  // nodes of `block` handed out

    ~ThreadStock() {
        if (block)
            BlockPool::Get().Settle(block, NodesPerBlock - used);
    }

    Node* Take() {
        if (used == NodesPerBlock) {
            block = BlockPool::Get().Take();
            block->header.outstanding.store(NodesPerBlock, std::memory_order_relaxed);
            used = 0;
            for (int i = 0; i < Ahead && i < NodesPerBlock; ++i) PrefetchForWrite(&block->nodes[i]);
        }
        Node* node = &block->nodes[used++];
        // The owner thread had these last: fetch them while the ones before are filled.
        if (used + Ahead - 1 < NodesPerBlock)
            PrefetchForWrite(&block->nodes[used + Ahead - 1]);
        node->before.store(nullptr, std::memory_order_relaxed);
        return node;
    }

    static constexpr int Ahead = 16;
};

thread_local ThreadStock t_stock;

/// The node queued just before `node`, waiting for a producer that has queued `node` but not linked it
/// yet.
Node* LinkedBefore(Node* node) {
    Node* before = node->before.load(std::memory_order_acquire);
    for (int spins = 0; !before; ++spins) {
        if (spins >= 64)
            std::this_thread::yield();
        before = node->before.load(std::memory_order_acquire);
    }
    return before;
}

/// Links the nodes from just after `head` up to `last` forward through `after`, walking back from `last`.
void LinkForward(Node* head, Node* last) {
    for (Node* node = last; node != head;) {
        // A thread queues from consecutive nodes, so the ones just below this node in memory were most
        // likely queued just before it, by the same thread: already written, and next on this walk.
        const char* ahead = reinterpret_cast<const char*>(node) - 8 * sizeof(Node);
        __builtin_prefetch(ahead);          // its producer's line: the action and its link back
        __builtin_prefetch(ahead + 64, 1);  // this thread's line: the link forward, written on the way
        Node* before = LinkedBefore(node);
        before->after = node;
        node = before;
    }
}

/// The owner's count of consumed nodes, settled once per block it moves past.
struct Consumed {
    Block* block;
    int count = 0;

    explicit Consumed(Node* first) : block(BlockOf(first)) {}
    ~Consumed() { BlockPool::Get().Settle(block, count); }

    void Add(Node* node) {
        Block* of = BlockOf(node);
        if (of != block) {
            BlockPool::Get().Settle(block, count);
            block = of;
            count = 0;
        }
        ++count;
    }
};

}  // namespace

InvokePump::InvokePump()
    : tail_(t_stock.Take()),
      head_(tail_.load(std::memory_order_relaxed)),
      owner_(std::this_thread::get_id()) {}

InvokePump::~InvokePump() {
    Node* const last = tail_.load(std::memory_order_acquire);
    Consumed consumed(head_);
    for (Node* node = last; node != head_;) {
        Node* before = LinkedBefore(node);
        std::destroy_at(&node->action);
        consumed.Add(node);
        node = before;
    }
    consumed.Add(head_);
}

size_t InvokePump::BlocksMade() {
    return BlockPool::Get().Made();
}

void InvokePump::Enqueue(Action action) {
    if (!action) {
        log::Warning("[InvokePump::Enqueue] dropped an empty action");
        return;
    }
    Node* node = t_stock.Take();
    std::construct_at(&node->action, std::move(action));
    Node* previous = tail_.exchange(node, std::memory_order_acq_rel);
    // `previous` cannot be given back before this store: Run consumes nothing after it, and so not
    // `previous` either, before it has read this link.
    node->before.store(previous, std::memory_order_release);
}

size_t InvokePump::PendingCount() const {
    if (!IsOwnerThread()) {
        log::Error("[InvokePump::PendingCount] called off the owner thread; counted nothing");
        return 0;
    }
    Node* const last = tail_.load(std::memory_order_acquire);
    size_t count = 0;
    for (Node* node = last; node != head_; node = LinkedBefore(node)) ++count;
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

    // Consumed nodes are settled with their blocks when the run ends, also when an action throws.
    struct Batch {
        InvokePump& pump;
        Consumed consumed;
        size_t ran = 0;
        ~Batch() { pump.running_ = false; }
    } batch{*this, Consumed(head_)};
    running_ = true;
    LinkForward(head_, last);
    while (head_ != last) {
        Node* node = head_->after;
        batch.consumed.Add(head_);
        head_ = node;  // consumed from here on, whether its action returns or throws
        ++batch.ran;
        struct Destroy {
            Node* node;
            ~Destroy() { std::destroy_at(&node->action); }  // the captures die here, on the owner thread
        } destroy{node};
        node->action();
    }
    return batch.ran;
}

}  // namespace platform
