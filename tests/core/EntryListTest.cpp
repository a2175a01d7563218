/*
 * Checks EntryList by comparing it with expected contents after edits: small cases use
 * hand-written entries or a parallel vector, and a long random run repeats each edit on a plain
 * vector of TData. ExpectSame does the entry-by-entry comparison. Beyond contents, the tests watch
 * the list's bookkeeping: how many distinct folders and categories it stores, and how many bytes
 * of text no entry uses any longer. In the random run the vector and the list must receive the
 * same values in the same step, or later comparisons mean nothing.
 */
#include "core/EntryList.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

using namespace sortena;

namespace {

// Prints category, name, path, whereas the TData constructor takes path, name, category.
std::string Describe(const EntryView& e)
{
    return "{" + std::string(e.Cate) + ", " + std::string(e.Name) + ", " + std::string(e.Path) + "}";
}

// The size check comes first so that list[i] stays in range. A failed ASSERT leaves only this
// helper; the calling test carries on.
void ExpectSame(const EntryList& list, const std::vector<TData>& model, const std::string& step)
{
    ASSERT_EQ(list.size(), model.size()) << step;
    for (std::size_t i = 0; i < model.size(); ++i)
        ASSERT_EQ(list[i], model[i]) << step << ", entry " << i << ": " << Describe(list[i]);
}

TEST(EntryList, StoresEachFolderAndCategoryOnce)
{
    EntryList list;
    list.Append("/a/", "1.mp3", "AA");
    list.Append("/a/", "2.mp3", "AA");
    list.Append("/b/", "3.mp3", "BB");
    list.Append("/a/", "4.mp3", "BB");  // back to a folder that is not the last one
    // No category is given here, and the expected entry below carries AA. Text without a slash
    // becomes a name with an empty folder.
    list.AppendPath("/b/5.mp3");
    list.AppendPath("no folder");
    list.Append("", "", "");
    ExpectSame(list,
               {TData("/a/", "1.mp3", "AA"), TData("/a/", "2.mp3", "AA"), TData("/b/", "3.mp3", "BB"),
                TData("/a/", "4.mp3", "BB"), TData("/b/", "5.mp3", "AA"), TData("", "no folder", "AA"),
                TData("", "", "")},
               "appended");
    EXPECT_EQ(list.FolderCount(), 3u);    // /a/, /b/ and the empty one
    EXPECT_EQ(list.CategoryCount(), 3u);  // AA, BB and the empty one
    EXPECT_EQ(list.back().FullPath(), "");
    EXPECT_EQ(list[4].FullPath(), "/b/5.mp3");
}

TEST(EntryList, TakesEntriesFromItself)
{
    // Appending grows the blocks the views point into: the texts must be read before they move.
    EntryList list{TData("/music/album/", std::string(100, 'n'), "CF")};
    std::vector<TData> model{list[0].Data()};
    for (int i = 0; i < 2000; ++i) {
        // Index i / 2 is always below the current size, i + 1, so the source exists already.
        list.push_back(list[static_cast<std::size_t>(i) / 2]);
        model.push_back(model[static_cast<std::size_t>(i) / 2]);
    }
    // Every entry holds the same text by now, so the model needs no matching change.
    list.Set(0, list[1]);
    ExpectSame(list, model, "copied from itself");
    EXPECT_EQ(list.FolderCount(), 1u);
}

TEST(EntryList, AFolderNoEntryUsesIsGarbageUntilItComesBack)
{
    EntryList list{TData("/gone/", "a", "AA"), TData("/kept/", "b", "AA")};
    list.RemoveFlagged({true, false});
    // Seven bytes: six for the folder and one for the name. AA is not counted, since the kept
    // entry still uses it.
    EXPECT_EQ(list.GarbageBytes(), std::string("/gone/a").size());
    list.Append("/gone/", "", "AA");
    EXPECT_EQ(list.GarbageBytes(), 1u);  // the removed name only
    EXPECT_EQ(list.FolderCount(), 2u);
}

// Every command on the list, at random, against a plain vector of entries; the names are long, so
// that the garbage passes the packing threshold again and again.
TEST(EntryList, EditsMatchAPlainVectorAndKeepTheGarbageBounded)
{
    std::mt19937 random(16);
    // n must be at least 1, because n - 1 wraps around at zero.
    auto pick = [&](std::size_t n) { return std::uniform_int_distribution<std::size_t>(0, n - 1)(random); };
    auto make = [&] {
        const std::size_t f = pick(8);
        return TData("/music/" + std::to_string(f) + "/", std::to_string(pick(1000)) + std::string(200 + pick(300), 'x'),
                     std::string(1, static_cast<char>('A' + pick(6))));
    };
    EntryList list;
    std::vector<TData> model;
    constexpr std::size_t MinGarbage = 64 * 1024;
    std::size_t packs = 0;  // the times the garbage went from over the threshold to nothing
    for (int step = 0; step < 3000; ++step) {
        const std::size_t garbageBefore = list.GarbageBytes();
        const std::size_t n = model.size();
        // An empty list can only be appended to, which also keeps pick(n) below from being called
        // with zero.
        const std::size_t command = n == 0 ? 0 : pick(7);
        std::vector<bool> flags(n);
        for (std::size_t i = 0; i < n; ++i)
            flags[i] = pick(3) == 0;
        std::string what;
        if (command == 0) {
            what = "append";
            for (std::size_t k = pick(20); k-- > 0;) {
                model.push_back(make());
                list.push_back(model.back());
            }
        } else if (command == 1) {
            what = "remove";
            std::vector<TData> kept;
            for (std::size_t i = 0; i < n; ++i) {
                if (!flags[i])
                    kept.push_back(model[i]);
            }
            EXPECT_EQ(list.RemoveFlagged(flags), n - kept.size());
            model = kept;
        } else if (command == 2) {
            what = "set";
            const std::size_t i = pick(n);
            model[i] = make();
            list.Set(i, model[i]);
        } else if (command == 3) {
            what = "category";
            const std::string cate = "C" + std::to_string(pick(50));
            for (std::size_t i = 0; i < n; ++i) {
                if (flags[i]) {
                    model[i].Cate = cate;
                    list.SetCategory(i, cate);
                }
            }
        } else if (command == 4) {
            what = "partition";
            const bool first = pick(2) == 0;
            std::vector<TData> ahead;
            std::vector<TData> behind;
            // Both groups keep their earlier order, so PartitionBy has to be stable.
            for (std::size_t i = 0; i < n; ++i)
                (flags[i] == first ? ahead : behind).push_back(model[i]);
            EXPECT_EQ(list.PartitionBy(flags, first), ahead.size());
            model = ahead;
            model.insert(model.end(), behind.begin(), behind.end());
        } else if (command == 5) {
            what = "swap";
            const std::size_t i = pick(n), j = pick(n);
            std::swap(model[i], model[j]);
            list.Swap(i, j);
        } else {
            what = "rearrange";
            std::vector<std::size_t> places;
            for (std::size_t i = 0; i < n; ++i) {
                if (flags[i])
                    places.push_back(i);
            }
            // Entry from[k] goes to places[k]: with places {1, 4} and from {4, 1}, entries 1 and 4
            // trade places. Unflagged entries stay put.
            std::vector<std::size_t> from = places;
            std::shuffle(from.begin(), from.end(), random);
            // Copied out first, since writing straight into the model would overwrite entries
            // still to be read.
            std::vector<TData> moved;
            for (std::size_t k : from)
                moved.push_back(model[k]);
            for (std::size_t k = 0; k < places.size(); ++k)
                model[places[k]] = moved[k];
            list.Rearrange(places, from);
        }
        ExpectSame(list, model, "step " + std::to_string(step) + " (" + what + ")");
        ASSERT_LE(list.GarbageBytes(), std::max(list.LiveBytes(), MinGarbage)) << "step " << step << " (" << what << ")";
        // Only packing takes away the garbage of removed names.
        packs += garbageBefore >= MinGarbage / 2 && list.GarbageBytes() == 0 ? 1 : 0;
    }
    EXPECT_GE(packs, 3u);
    // make() draws from eight folders, so at most eight are in use; the bound leaves room for
    // unused ones.
    EXPECT_LE(list.FolderCount(), 16u);
}

}  // namespace
