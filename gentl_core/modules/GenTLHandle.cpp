#include "GenTLHandle.h"

#include "CoreAssert.h"

namespace GenTLCore
{

GenTLHandle::~GenTLHandle()
{
    GENTL_ASSERT(fully_constructed);
}

void GenTLHandle::PostConstruct()
{
    ScopeLock<SimpleLock> guard(object_lock);
    GENTL_ASSERT(!fully_constructed);
    if (fully_constructed)
        return;
    // Marked first: an object whose post-construction throws (out of memory) is released
    // by its creator, and its destruction must not be mistaken for a programming error.
    fully_constructed = true;
    DoPostConstruct();
}

GC_ERROR GenTLHandle::Open()
{
    ScopeLock<SimpleLock> guard(object_lock);
    GENTL_ASSERT(fully_constructed);
    const GC_ERROR err = DoOpen();
    if (err != GenTL::GC_ERR_SUCCESS)
        return err;
    is_open = true;
    return GenTL::GC_ERR_SUCCESS;
}

GC_ERROR GenTLHandle::Close()
{
    ScopeLock<SimpleLock> guard(object_lock);
    is_open = false;
    const GC_ERROR err = DoClose();
    if (revive_on_close)
        is_dead = false;
    revive_on_close = false;
    return err;
}

void GenTLHandle::MarkDead()
{
    ScopeLock<SimpleLock> guard(object_lock);
    is_dead = true;
    DoMarkDead();
}

void GenTLHandle::Retire()
{
    ScopeLock<SimpleLock> guard(object_lock);
    retired = true;
}

void GenTLHandle::Reincarnate()
{
    ScopeLock<SimpleLock> guard(object_lock);
    if (!is_dead)
        return;
    if (is_open)
        revive_on_close = true;
    else
        is_dead = false;
}

bool GenTLHandle::IsDead() const
{
    ScopeLock<SimpleLock> guard(object_lock);
    return is_dead;
}

} // namespace GenTLCore
