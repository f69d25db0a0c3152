#pragma once

#include <cstdint>
#include <vector>

namespace tb {

// Identity of an engine object: a slot in the world's handle table plus the slot's generation,
// so a handle to a destroyed object never aliases whatever takes its slot later.
struct ObjectId {
  uint32_t index = 0;  // 0 is never used: a default ObjectId names nothing
  uint32_t generation = 0;
  friend bool operator==(ObjectId, ObjectId) = default;
};

// Base of nodes and components: registers itself in the current world's handle table.
class Object {
 public:
  Object();
  virtual ~Object();
  Object& operator=(const Object&) = delete;

  ObjectId id() const { return id_; }

 protected:
  // A copy is a new object with an identity of its own (see Node::CloneUnder).
  Object(const Object&);

 private:
  ObjectId id_;
};

namespace detail {
Object* LookupObject(ObjectId id);

// Set while a subtree's components are copied: every Ref copied meanwhile is noted, so that the
// clone's Refs into the subtree can be pointed at the clones; a Ref that dies meanwhile (a
// temporary) takes its note back.
struct RefNotes {
  std::vector<ObjectId*> refs;
  void Forget(ObjectId* ref) { std::erase(refs, ref); }
};
inline RefNotes* g_ref_notes = nullptr;
}  // namespace detail

// Weak reference: reads as null once the object is gone (after the end of the frame in which it
// was destroyed). Routines, tweens, delayed calls and HTTP callbacks hold these, never raw
// pointers.
template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(T* object) : id_(object ? object->id() : ObjectId{}) {}  // NOLINT: implicit by design
  Ref(const Ref& other) : id_(other.id_) { Note(); }
  Ref& operator=(const Ref& other) {
    id_ = other.id_;
    Note();
    return *this;
  }
  ~Ref() {
    if (detail::g_ref_notes) [[unlikely]]
      detail::g_ref_notes->Forget(&id_);
  }

  T* get() const { return static_cast<T*>(detail::LookupObject(id_)); }
  T* operator->() const { return get(); }
  T& operator*() const { return *get(); }
  explicit operator bool() const { return get() != nullptr; }
  ObjectId id() const { return id_; }
  friend bool operator==(const Ref& a, const Ref& b) { return a.id_ == b.id_; }

 private:
  void Note() {
    if (detail::g_ref_notes) [[unlikely]]
      detail::g_ref_notes->refs.push_back(&id_);
  }
  ObjectId id_;
};

}  // namespace tb
