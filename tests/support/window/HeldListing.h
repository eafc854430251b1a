#pragma once
// A lister that holds one folder's listings at a gate, for the path suggestions and the file
// dialog alike.

#include "HeldGate.h"
#include "threads/FolderEntries.h"

#include <QDir>
#include <QString>

#include <atomic>

// Listings of one folder (none for an empty name) wait at a gate; every other folder is listed at
// once. Installed as the suggestions' lister while it lives; counts the listings.
class THeldListing : public THeldGate {
public:
    explicit THeldListing(const QString& heldFolder) {
        SetFolderLister([this, heldFolder](const QString& folder) {
            ++FListed;
            if (Arrived() > Passed())
                ++FBegunWhileOneWaits;
            if (!heldFolder.isEmpty() && QDir(folder) == QDir(heldFolder))
                Pass();
            return ListFolderEntries(folder);
        });
    }
    ~THeldListing() { SetFolderLister({}); }
    THeldListing(const THeldListing&) = delete;
    THeldListing& operator=(const THeldListing&) = delete;

    // How many listings of any folder have begun.
    int Listed() const { return FListed; }
    // How many listings began while one was held at the gate.
    int BegunWhileOneWaits() const { return FBegunWhileOneWaits; }

private:
    std::atomic<int> FListed = 0;
    std::atomic<int> FBegunWhileOneWaits = 0;
};
