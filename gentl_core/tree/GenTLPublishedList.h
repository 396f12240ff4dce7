#ifndef GENTL_CORE_GENTL_PUBLISHED_LIST_H
#define GENTL_CORE_GENTL_PUBLISHED_LIST_H

// The children a System (interfaces) or an Interface (devices) keeps: one list whose
// front part is published to the consumer, and the merge of a discovery's tags into it.
//
// Queries by index or exact ID see only the published part, which changes only on an
// update; opening by ID searches the whole list. A child that a discovery no longer
// reports is marked dead; an update forgets closed dead children, keeps open ones until
// they close, and publishes exactly what the discovery found. A child reported again is
// revived. The owner holds its instance lock around every call.

#include "CoreAssert.h"
#include "ErrorHandling.h"
#include "GenTLModule.h"
#include "GenTL_v1_6.h"
#include "Logger.h"
#include "SmartPointers.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <new>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

namespace GenTLCore
{

template <class Module, class Tag>
class PublishedList
{
public:
    using ModuleList = std::vector<SharedPointer<Module>>;

    // How the owner relates tags to its children.
    struct Hooks_
    {
        const char* noun;    // "interface", "device": for the log lines
        const char* article; // "An", "A"
        // The answer when a new child cannot be created for want of memory.
        const char* no_memory_text;
        // Whether `module` is the child `tag` denotes.
        std::function<bool(const Module& module, const Tag* tag)> is_same;
        // Called for a listed child that `tag` reports again; may be empty.
        std::function<void(Module& module, const Tag* tag)> rediscovered;
        // The child of a new tag, not yet post-constructed; empty means no memory.
        std::function<SharedPointer<Module>(const SharedPointer<Tag>& tag)> create;
    };

    uint32_t NumPublished() const { return nr_published; }
    const SharedPointer<Module>& Published(uint32_t index) const
    {
        GENTL_ASSERT(index < nr_published);
        return all[index];
    }
    Module* FindPublished(const std::string& id) const
    {
        for (uint32_t i = 0; i < nr_published; ++i)
        {
            if (all[i]->GetID() == id)
                return all[i].get();
        }
        return nullptr;
    }
    // Any child, published or not, that `matches`; empty when none.
    template <class Predicate>
    SharedPointer<Module> Find(const Predicate& matches) const
    {
        const auto found = std::find_if(all.begin(), all.end(), matches);
        return found != all.end() ? *found : SharedPointer<Module>();
    }
    // Whether `module` is still one of the children (not erased or replaced meanwhile).
    bool Contains(const Module* module) const
    {
        return std::any_of(all.begin(), all.end(),
                           [module](const SharedPointer<Module>& m) { return m.get() == module; });
    }
    bool Empty() const { return all.empty(); }
    void Clear()
    {
        all.clear();
        nr_published = 0;
    }

    // The published children held, not just their addresses: an erased child's memory may
    // be reused by a new one, which must still count as a change.
    ModuleList PublishedSnapshot() const { return ModuleList(all.begin(), all.begin() + nr_published); }
    bool PublishedDiffers(const ModuleList& before) const
    {
        if (nr_published != before.size())
            return true;
        for (size_t i = 0; i < before.size(); ++i)
        {
            if (all[i].get() != before[i].get())
                return true;
        }
        return false;
    }

    // A selector kept within the published part (0 when it is empty).
    uint32_t ClampSelector(uint32_t& selector) const
    {
        if (nr_published == 0)
            return 0;
        if (selector >= nr_published)
            selector = nr_published - 1;
        return selector;
    }

    // Merges the tags of a discovery. Allocation failures may leave the work done so far,
    // but never a published count beyond the list.
    GC_ERROR Merge(bool update, const std::vector<SharedPointer<Tag>>& tags, const Hooks_& hooks)
    {
        if (update)
        {
            TLLOG("DevDisc", TLLOG_INFO) << "Checking for dead " << hooks.noun << " objects to be destroyed"
                                         << std::endl;
            for (size_t i = all.size(); i-- > 0;)
            {
                if (all[i]->IsDead() && !all[i]->IsOpen())
                    Erase(i);
            }
        }

        TLLOG("DevDisc", TLLOG_INFO) << "Inspecting candidates reported by discovery engine" << std::endl;
        std::set<std::string> found;
        for (const SharedPointer<Tag>& tag : tags)
        {
            GENTL_ASSERT_MSG(tag, "the listing yields no empty tag");
            const std::string unique = tag->GetUniqueString();
            TLLOG("DevDisc", TLLOG_INFO) << "Considering candidate tagged as " << unique << std::endl;
            const auto known = std::find_if(all.begin(), all.end(), [&](const SharedPointer<Module>& module) {
                return hooks.is_same(*module, tag.get());
            });
            if (known != all.end())
            {
                const std::string id = (*known)->GetID();
                TLLOG("DevDisc", TLLOG_INFO)
                    << "The " << hooks.noun << " is already in the list as " << id << ", skipping." << std::endl;
                found.insert(id);
                if (hooks.rediscovered)
                    hooks.rediscovered(**known, tag.get());
                continue;
            }
            if (unique.empty())
            {
                TLLOG("DevDisc", TLLOG_ERROR) << hooks.article << " " << hooks.noun
                                              << " could not be added to the list due to missing identity (unique "
                                                 "string)."
                                              << std::endl;
                continue;
            }
            const SharedPointer<Module> created = CreatePostConstructed(hooks, tag);
            if (!created)
                return RetErrMsgNoThrow(GenTL::GC_ERR_OUT_OF_MEMORY, hooks.no_memory_text);
            all.push_back(created);
            const std::string id = created->GetID();
            found.insert(id);
            TLLOG("DevDisc", TLLOG_INFO) << "Added the " << hooks.noun << " to the list as " << id << std::endl;
        }

        TLLOG("DevDisc", TLLOG_INFO) << "Checking for existing " << hooks.noun << " objects that were not rediscovered"
                                     << std::endl;
        for (size_t i = 0; i < all.size();)
        {
            Module& module = *all[i];
            if (found.count(module.GetID()) != 0)
            {
                module.Reincarnate();
            }
            else if (update && !module.IsOpen())
            {
                Erase(i);
                continue;
            }
            else
            {
                module.MarkDead();
            }
            ++i;
        }

        if (update)
        {
            const auto unpublished =
                std::stable_partition(all.begin(), all.end(), TestModIDSet<Module>(std::move(found)));
            nr_published = static_cast<uint32_t>(unpublished - all.begin());
        }
        return RetOK();
    }

private:
    // A producer that cannot allocate its module counts as one that answered nothing.
    static SharedPointer<Module> CreatePostConstructed(const Hooks_& hooks, const SharedPointer<Tag>& tag)
    {
        try
        {
            SharedPointer<Module> module = hooks.create(tag);
            if (module)
                module->PostConstruct();
            return module;
        }
        catch (const std::bad_alloc&)
        {
        }
        catch (const std::length_error&)
        {
        }
        return SharedPointer<Module>();
    }

    void Erase(size_t index)
    {
        GENTL_ASSERT(index < all.size());
        all.erase(all.begin() + static_cast<std::ptrdiff_t>(index));
        if (index < nr_published)
            --nr_published;
    }

    ModuleList all;
    uint32_t nr_published = 0;
};

} // namespace GenTLCore

#endif
