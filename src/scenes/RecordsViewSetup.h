#pragma once
// The records view's layout: a view object "RecordsView" (kept outside the panel) and the panel of element
// "Records" with its title, the column heads, ten rows, the two counters and the back button.
class RecordsView;
class Transform;

class RecordsViewSetup {
public:
    static RecordsView* Create(Transform* canvas);
};
