#include "render/PageSpaceRect.h"

namespace tb {

void PageSpaceRect::Compute(const gdi::Rect& client, const gdi::Rect& plot) {
    m_left = {client.left, client.top, plot.left, client.bottom};
    m_top = {plot.left, client.top, plot.right, plot.top};
    m_right = {plot.right + 1, client.top, client.right, client.bottom};
    m_bottom = {plot.left, plot.bottom + 1, plot.right, client.bottom};
}

} // namespace tb
