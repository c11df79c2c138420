#pragma once

// A thread's own stand-in for something the process shares (the front end, the run log, the
// run's progress), for as long as the object lives: a thread that works beside the run shows and
// logs nothing itself, and the run replays what it kept. One stand-in of a kind at a time per
// thread; an inner one hides an outer one until it goes.
namespace velukons {

template <typename T> class ThreadScoped {
public:
    explicit ThreadScoped(T& stand_in) : previous_(current_) { current_ = &stand_in; }
    ~ThreadScoped() { current_ = previous_; }
    ThreadScoped(const ThreadScoped&) = delete;
    ThreadScoped& operator=(const ThreadScoped&) = delete;

    // The calling thread's stand-in; null where it has none.
    static T* current() { return current_; }

private:
    T* previous_;
    static inline thread_local T* current_ = nullptr;
};

} // namespace velukons
