#pragma once

// Raises a flag for as long as it lives, and puts back what it was: every
// way out of the scope (an early return among them) lowers it again, and a
// nested scope leaves it raised for the outer one.
class ScopedFlag {
public:
    explicit ScopedFlag(bool& flag) : m_flag(flag), m_before(flag) { m_flag = true; }
    ~ScopedFlag() { m_flag = m_before; }
    ScopedFlag(const ScopedFlag&) = delete;
    ScopedFlag& operator=(const ScopedFlag&) = delete;

private:
    bool& m_flag;
    const bool m_before;
};
