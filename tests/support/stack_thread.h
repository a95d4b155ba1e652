#pragma once
// Runs a piece of a test on a thread with a stack of a chosen size, the way
// an embedding application may run the regex engine on a small worker
// thread. std::thread cannot set the stack size, so this uses pthreads.
#include <gtest/gtest.h>
#include <pthread.h>

#include <cstddef>
#include <functional>

namespace stf::test {

inline void RunOnStack(std::size_t stackSize, const std::function<void()>& work) {
  pthread_attr_t attributes;
  ASSERT_EQ(pthread_attr_init(&attributes), 0);
  ASSERT_EQ(pthread_attr_setstacksize(&attributes, stackSize), 0);
  pthread_t thread;
  auto body = [](void* argument) -> void* {
    (*static_cast<const std::function<void()>*>(argument))();
    return nullptr;
  };
  ASSERT_EQ(pthread_create(&thread, &attributes, body, const_cast<std::function<void()>*>(&work)), 0);
  pthread_join(thread, nullptr);
  pthread_attr_destroy(&attributes);
}

}  // namespace stf::test
