#ifndef QV_ENGINE_LIST_SORT_H
#define QV_ENGINE_LIST_SORT_H

// Stable merge sort of a null-terminated list linked through `next`. It neither recurses nor
// allocates, and it cannot degrade on sorted or equal input, so long lists of sets and the
// children of a sphere-tree node sort alike. `less(a, b)` says that a must come before b.
template <class Node, class Less> Node* MergeSortedLists(Node* a, Node* b, Less& less) {
    Node* head = nullptr;
    Node** tail = &head;
    while (a && b) {
        // On ties the node of `a`, which came first, stays first.
        if (less(*b, *a)) {
            *tail = b;
            b = b->next;
        } else {
            *tail = a;
            a = a->next;
        }
        tail = &(*tail)->next;
    }
    *tail = a ? a : b;
    return head;
}

template <class Node, class Less> Node* StableSortList(Node* list, Less less) {
    // bins[i] holds a sorted run of 2^i nodes that all came before the nodes of lower bins.
    Node* bins[64] = {};
    while (list) {
        Node* run = list;
        list = list->next;
        run->next = nullptr;
        int i = 0;
        for (; bins[i]; ++i) {
            run = MergeSortedLists(bins[i], run, less);
            bins[i] = nullptr;
        }
        bins[i] = run;
    }
    Node* result = nullptr;
    for (Node* bin : bins) {
        if (bin) {
            result = result ? MergeSortedLists(bin, result, less) : bin;
        }
    }
    return result;
}

#endif
