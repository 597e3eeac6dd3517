/*
 * Keeps a channel's owned codes either in the inline array (up to kLocalCodes) or in one malloc
 * block, plus a separate borrowed pointer that no member ever frees. Which union member is live is
 * read only from m_ownedCount, so every change of owned codes resets the pointer and the count
 * together, through FreeOwned or by setting both.
 */
#include "model/CodeStore.h"

#include <cstdlib>
#include <cstring>
#include <utility>

CodeStore::CodeStore() noexcept {
    // A null heap pointer with a count of 0 is the empty state that FreeOwned and the move
    // operations rely on.
    m_owned.heap = nullptr;
}

CodeStore::~CodeStore() {
    FreeOwned();
}

CodeStore::CodeStore(const CodeStore& other) : CodeStore() {
    *this = other;
}

CodeStore& CodeStore::operator=(const CodeStore& other) {
    if (this == &other) {
        return *this;
    }
    // Heap codes go into a fresh block of the same count, and Allocate frees this store's own
    // codes first; inline codes are plain values copied with the union.
    if (other.OnHeap()) {
        if (int16_t* codes = Allocate(other.m_ownedCount)) {
            std::memcpy(codes, other.m_owned.heap, size_t{other.m_ownedCount} * sizeof(int16_t));
        }
    } else {
        FreeOwned();
        m_owned = other.m_owned;
        m_ownedCount = other.m_ownedCount;
    }
    m_borrowed = other.m_borrowed;
    m_borrowedCount = other.m_borrowedCount;
    return *this;
}

CodeStore::CodeStore(CodeStore&& other) noexcept : CodeStore() {
    *this = std::move(other);
}

CodeStore& CodeStore::operator=(CodeStore&& other) noexcept {
    if (this == &other) {
        return *this;
    }
    FreeOwned();
    m_owned = other.m_owned;
    m_ownedCount = other.m_ownedCount;
    m_borrowed = other.m_borrowed;
    m_borrowedCount = other.m_borrowedCount;
    // With its count at 0, the moved-from store frees nothing when destroyed, and its borrowed
    // pointer stays as it was.
    other.m_owned.heap = nullptr;
    other.m_ownedCount = 0;
    return *this;
}

void CodeStore::FreeOwned() {
    if (OnHeap()) {
        std::free(m_owned.heap);
    }
    m_owned.heap = nullptr;
    m_ownedCount = 0;
}

void CodeStore::Borrow(const int16_t* codes, uint32_t count) {
    m_borrowed = codes;
    m_borrowedCount = count;
}

int16_t* CodeStore::Allocate(uint32_t count) {
    FreeOwned();
    if (count == 0) {
        return nullptr;
    }
    // For example, 3 codes use the inline array with no allocation, while 5 codes take a 10-byte
    // malloc block.
    if (count <= kLocalCodes) {
        m_ownedCount = count;
        return m_owned.local;
    }
    auto* codes = static_cast<int16_t*>(std::malloc(size_t{count} * sizeof(int16_t)));
    if (codes == nullptr) {
        return nullptr;
    }
    m_owned.heap = codes;
    m_ownedCount = count;
    return codes;
}

void CodeStore::Shrink(uint32_t count) {
    if (count >= m_ownedCount) {
        return;
    }
    if (count == 0) {
        FreeOwned();
        return;
    }
    if (OnHeap()) {
        int16_t* heap = m_owned.heap;
        // Example: 100 heap codes shrunk to 3 are copied inline and the block is freed. The
        // pointer is saved first, because the copy overwrites it in the union.
        if (count <= kLocalCodes) {
            std::memcpy(m_owned.local, heap, size_t{count} * sizeof(int16_t));
            std::free(heap);
        } else if (void* smaller = std::realloc(heap, size_t{count} * sizeof(int16_t))) {
            // Shrinking in place is the usual case; a failed shrink keeps the larger block.
            m_owned.heap = static_cast<int16_t*>(smaller);
        }
    }
    m_ownedCount = count;
}

const int16_t* CodeStore::Owned() const {
    if (m_ownedCount == 0) {
        return nullptr;
    }
    // The count alone tells which union member holds the codes.
    return OnHeap() ? m_owned.heap : m_owned.local;
}
