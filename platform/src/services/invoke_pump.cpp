#include "platform/invoke_pump.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <new>
#include <vector>

#include "platform/log.h"

// The queue is an intrusive multi-producer single-consumer list. Its one linearisation point is the
// exchange of `tail_` in Enqueue: the order of those exchanges is the order the actions run in. After
// the exchange the producer links the previous tail to its node; until that store lands the owner
// cannot walk past the previous node, and Run waits for it (a window of a few instructions, longer
// only when the producer is descheduled right there).
//
// `head_` is a consumed node: its action has run (or it is the first node, which never had one). The
// oldest queued action sits in head_->next.
//
// Nodes live in blocks of consecutive nodes, and each thread queues from a block of its own, node after
// node, so a producer can ask for the nodes it will fill next by address, ahead of filling them (the
// exchange waits until every store before it has its cache line; a line still shared with the owner
// thread would make each Enqueue wait for the other core). A node's link sits on its own cache line:
// the owner reads an action's line while its producer is already writing the link of its next action
// into the line beside it. The owner reads nodes only up to the newest one queued, never ahead of it,
// so it never pulls away a line a producer is about to fill. A block goes back to the pool when every one of
// its nodes has been consumed; the owner counts them per block and settles once per block it passed (per
// Run).

namespace platform {

struct alignas(128) InvokePump::Node {
    union {
        Action action;  // alive from Enqueue until the owner has run or dropped it
    };
    alignas(64) std::atomic<Node*> next{nullptr};  // queue link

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
    Block* nextFree = nullptr;  // free-stack and spare-chain link while idle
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

/// Idle blocks for every pump of the process. A thread takes the whole free stack at once (one
/// exchange, so there is no ABA hazard) and keeps it as its spare chain; only when the stack is empty
/// too does the pool grow, by one block. Blocks are never freed: the pool lives for the process, and it
/// holds about as many blocks as were ever in use at once.
class BlockPool {
public:
    static BlockPool& Get() {
        static BlockPool* pool = new BlockPool();  // never destroyed: threads return blocks as they end
        return *pool;
    }

    /// A chain of idle blocks linked through `nextFree`, ending in nullptr; never empty.
    Block* TakeAll() {
        if (Block* all = free_.exchange(nullptr, std::memory_order_acquire))
            return all;
        void* memory = ::operator new (BlockBytes, std::align_val_t{BlockBytes});
        Block* block = new (memory) Block();
        std::lock_guard lock(allMutex_);
        all_.push_back(block);
        return block;
    }

    /// Gives back the chain `first`..`last` (linked through `nextFree`). Any thread.
    void GiveBack(Block* first, Block* last) {
        Block* top = free_.load(std::memory_order_relaxed);
        do {
            last->header.nextFree = top;
        } while (
            !free_.compare_exchange_weak(top, first, std::memory_order_release, std::memory_order_relaxed));
    }

    /// Settles `count` consumed (or never handed out) nodes of `block`.
    void Settle(Block* block, int count) {
        if (count > 0 && block->header.outstanding.fetch_sub(count, std::memory_order_acq_rel) == count)
            GiveBack(block, block);
    }

private:
    std::atomic<Block*> free_{nullptr};
    std::mutex allMutex_;
    std::vector<Block*> all_;  // guarded by allMutex_: every block ever made, so none is ever lost track of
};

/// This thread's block and its spare blocks, handed back when the thread ends.
struct ThreadStock {
    Block* block = nullptr;
    int used = NodesPerBlock;  // nodes of `block` handed out
    Block* spare = nullptr;

    ~ThreadStock() {
        if (block)
            BlockPool::Get().Settle(block, NodesPerBlock - used);
        if (spare) {
            Block* last = spare;
            while (last->header.nextFree) last = last->header.nextFree;
            BlockPool::Get().GiveBack(spare, last);
        }
    }

    Node* Take() {
        if (used == NodesPerBlock) {
            if (!spare)
                spare = BlockPool::Get().TakeAll();
            block = spare;
            spare = block->header.nextFree;
            block->header.nextFree = nullptr;
            block->header.outstanding.store(NodesPerBlock, std::memory_order_relaxed);
            used = 0;
            for (int i = 0; i < Ahead && i < NodesPerBlock; ++i) PrefetchForWrite(&block->nodes[i]);
        }
        Node* node = &block->nodes[used++];
        // The owner thread had these last: fetch them while the ones before are filled.
        if (used + Ahead - 1 < NodesPerBlock)
            PrefetchForWrite(&block->nodes[used + Ahead - 1]);
        node->next.store(nullptr, std::memory_order_relaxed);
        return node;
    }

    static constexpr int Ahead = 8;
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
    while (head_ != last) {
        Node* node = LinkedNext(head_);
        consumed.Add(head_);
        head_ = node;
        std::destroy_at(&node->action);
    }
    consumed.Add(head_);
}

void InvokePump::Enqueue(Action action) {
    if (!action) {
        log::Warning("[InvokePump::Enqueue] dropped an empty action");
        return;
    }
    Node* node = t_stock.Take();
    std::construct_at(&node->action, std::move(action));
    Node* previous = tail_.exchange(node, std::memory_order_acq_rel);
    // `previous` cannot be given back before this store: Run settles a node only after walking past it.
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

    // Consumed nodes are settled with their blocks when the run ends, also when an action throws.
    struct Batch {
        InvokePump& pump;
        Consumed consumed;
        size_t ran = 0;
        ~Batch() { pump.running_ = false; }
    } batch{*this, Consumed(head_)};
    running_ = true;
    while (head_ != last) {
        Node* node = LinkedNext(head_);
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
