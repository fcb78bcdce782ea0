/*
 * Builds the static control together with the shared base class. The base lets the control follow
 * its parent's size once its owner asks it to.
 */
#include "pellix/controls/StaticEx.h"

IMPLEMENT_DYNAMIC(CStaticEx, CStatic)

CStaticEx::CStaticEx() : CAbstractExtendedClass(this) {}

CStaticEx::~CStaticEx() = default;
