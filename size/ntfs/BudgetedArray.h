#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <type_traits>

// The memory a reader of a volume may hold: a fixed allowance, and so much
// more for each record it has actually read. A volume's claims (how many
// records it has, how long a list is) never size anything by themselves.
class MemoryBudget {
public:
    MemoryBudget(size_t bytesPerRecord, size_t allowance) : m_bytesPerRecord(bytesPerRecord), m_allowance(allowance) {}

    void SetRecordsRead(size_t records) { m_records = records; }
    void Reset()
    {
        m_records = 0;
        m_used = 0;
        m_peak = 0;
    }
    // False, and nothing taken, when the bytes would pass the budget.
    bool Take(size_t bytes)
    {
        const size_t limit = Limit();
        if (m_used > limit || bytes > limit - m_used)
            return false;
        m_used += bytes;
        m_peak = std::max(m_peak, m_used);
        return true;
    }
    void Give(size_t bytes) { m_used -= std::min(bytes, m_used); }
    size_t Peak() const { return m_peak; }

private:
    size_t Limit() const
    {
        const size_t perRecord = m_records > (SIZE_MAX - m_allowance) / m_bytesPerRecord
                                     ? SIZE_MAX - m_allowance
                                     : m_records * m_bytesPerRecord;
        return perRecord + m_allowance;
    }

    size_t m_bytesPerRecord;
    size_t m_allowance;
    size_t m_records = 0;
    size_t m_used = 0;
    size_t m_peak = 0;
};

// An array of plain records that grows only within a budget, and reports a
// growth it can't have (past the budget, or refused by the allocator) as
// false rather than by throwing.
template <class T>
class BudgetedArray {
    static_assert(std::is_trivially_copyable_v<T> && std::is_trivially_destructible_v<T>);

public:
    explicit BudgetedArray(MemoryBudget& budget) : m_budget(budget) {}
    ~BudgetedArray() { Release(); }
    BudgetedArray(const BudgetedArray&) = delete;
    BudgetedArray& operator=(const BudgetedArray&) = delete;

    // New elements are value-initialised.
    bool Resize(size_t count)
    {
        if (count > m_capacity && !Grow(count + count / 4 + 64, count))
            return false;
        if (count > m_size)
            std::fill(m_data + m_size, m_data + count, T{});
        m_size = count;
        return true;
    }
    bool PushBack(const T& value)
    {
        if (!Resize(m_size + 1))
            return false;
        m_data[m_size - 1] = value;
        return true;
    }
    void PopBack() { --m_size; }
    // Room for this many without growing again, when the budget has it now.
    bool Reserve(size_t count) { return count <= m_capacity || Grow(count, count); }
    void Release()
    {
        std::free(m_data);
        m_budget.Give(m_capacity * sizeof(T));
        m_data = nullptr;
        m_size = m_capacity = 0;
    }

    size_t size() const { return m_size; }
    bool empty() const { return m_size == 0; }
    T& operator[](size_t index) { return m_data[index]; }
    const T& operator[](size_t index) const { return m_data[index]; }
    T& back() { return m_data[m_size - 1]; }
    T* begin() { return m_data; }
    T* end() { return m_data + m_size; }
    const T* begin() const { return m_data; }
    const T* end() const { return m_data + m_size; }

private:
    // To the capacity wanted (a quarter more than asked for, so that growing
    // one by one stays cheap without doubling what is held), or just to
    // what is needed when that is all the budget has left.
    bool Grow(size_t wanted, size_t needed)
    {
        if (needed > SIZE_MAX / sizeof(T) / 2)
            return false;
        for (size_t capacity : {wanted, needed}) {
            const size_t more = (capacity - m_capacity) * sizeof(T);
            if (!m_budget.Take(more))
                continue;
            T* grown = static_cast<T*>(std::realloc(m_data, capacity * sizeof(T)));
            if (!grown) {
                m_budget.Give(more);
                continue;
            }
            m_data = grown;
            m_capacity = capacity;
            return true;
        }
        return false;
    }

    MemoryBudget& m_budget;
    T* m_data = nullptr;
    size_t m_size = 0;
    size_t m_capacity = 0;
};
