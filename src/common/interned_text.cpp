#include "common/interned_text.h"

#include <QHash>
#include <array>
#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>

namespace velukons {
namespace {

// The texts by id, in blocks that never move: a text is read without a lock, by any thread that
// was handed its id.
constexpr quint32 block_bits = 12;
constexpr quint32 block_size = 1u << block_bits;
constexpr quint32 most_blocks = 1u << 16;

struct Pool {
    Pool() { blocks[0] = new QString[block_size]; } // id 0: the empty text
    std::mutex mutex;
    std::array<std::atomic<QString*>, most_blocks> blocks{};
    quint32 next = 1;
    QHash<QString, quint32> ids;
};

Pool& pool() {
    static Pool* instance = new Pool; // read until the very end of the process
    return *instance;
}

} // namespace

InternedText::InternedText(const QString& text) {
    if (text.isEmpty()) {
        return;
    }
    Pool& p = pool();
    const std::lock_guard<std::mutex> lock(p.mutex);
    const auto found = p.ids.constFind(text);
    if (found != p.ids.cend()) {
        id_ = *found;
        return;
    }
    const quint32 block = p.next >> block_bits;
    if (block >= most_blocks) {
        throw std::length_error("too many distinct texts");
    }
    if (!p.blocks[block].load(std::memory_order_relaxed)) {
        p.blocks[block].store(new QString[block_size], std::memory_order_release);
    }
    p.blocks[block].load(std::memory_order_relaxed)[p.next & (block_size - 1)] = text;
    id_ = p.next++;
    p.ids.insert(text, id_);
}

InternedText InternedText::from_utf8(QByteArrayView bytes) {
    struct Hash {
        using is_transparent = void;
        std::size_t operator()(std::string_view text) const {
            return std::hash<std::string_view>{}(text);
        }
    };
    // The thread's own: its lookups take no lock.
    thread_local std::unordered_map<std::string, quint32, Hash, std::equal_to<>> known;
    const std::string_view text(bytes.data(), static_cast<std::size_t>(bytes.size()));
    if (const auto found = known.find(text); found != known.end()) {
        return InternedText(found->second);
    }
    const InternedText interned(QString::fromUtf8(bytes));
    known.emplace(std::string(text), interned.id_);
    return interned;
}

const QString& InternedText::text() const {
    return pool().blocks[id_ >> block_bits].load(std::memory_order_acquire)[id_ & (block_size - 1)];
}

} // namespace velukons
