#include "sdk/formats/native/QelBinaryDataSource.h"

#include "sdk/object/QelProperty.h"

QelBlobDataSource::QelBlobDataSource(const QelProperty& property) : mBlob(property.Get<QelBlob>()) {}

bool QelBlobDataSource::NextChunk(const void*& data, int& size, int maximum)
{
    if (!data) mOffset = 0;
    const int total = mBlob.GetSize();
    if (mOffset >= total || maximum <= 0) return false;
    size = total - mOffset < maximum ? total - mOffset : maximum;
    data = static_cast<const unsigned char*>(mBlob.GetData()) + mOffset;
    mOffset += size;
    return true;
}
