#pragma once

#include <cstdint>

// The sample codes a channel holds: codes it owns and a pointer to codes another object owns (the channel's
// storage says which of the two it shows). Owned records of up to kLocalCodes codes live inside the object
// and cost no allocation, since a file may hold hundreds of thousands of channels of a code or two; longer
// ones live in one heap block of their size. Copying duplicates owned codes and copies the borrowed pointer
// as it is.
class CodeStore {
public:
    static constexpr uint32_t kLocalCodes = 4;

    CodeStore() noexcept;
    ~CodeStore();
    CodeStore(const CodeStore& other);
    CodeStore& operator=(const CodeStore& other);
    CodeStore(CodeStore&& other) noexcept;
    CodeStore& operator=(CodeStore&& other) noexcept;

    // Points at `count` codes someone else owns; the owned codes stay.
    void Borrow(const int16_t* codes, uint32_t count);
    // Room for `count` owned codes, in place of the owned codes so far, to be filled by the caller: their
    // values are unset. Null (and no owned codes) when the room cannot be had or for a count of 0.
    int16_t* Allocate(uint32_t count);
    // Keeps the first `count` owned codes and gives back the room of the rest; a larger count changes
    // nothing.
    void Shrink(uint32_t count);

    // The first owned code, or null when there is none.
    const int16_t* Owned() const;
    uint32_t OwnedCount() const { return m_ownedCount; }
    const int16_t* Borrowed() const { return m_borrowed; }
    uint32_t BorrowedCount() const { return m_borrowedCount; }

private:
    bool OnHeap() const { return m_ownedCount > kLocalCodes; }
    void FreeOwned();

    union {
        int16_t* heap; // from malloc, freed with the store
        int16_t local[kLocalCodes];
    } m_owned;
    const int16_t* m_borrowed = nullptr;
    uint32_t m_ownedCount = 0;
    uint32_t m_borrowedCount = 0;
};
