#pragma once

// The five settings of the demo sheet body (DemoProduct.h) as the
// configuration program's elements show them, once its pages are built.
#include "elements/BaseClass.h"
#include "elements/ControlList.h"
#include "elements/RadioButton.h"

#include <gtest/gtest.h>

#include <vector>

// The nth element (from 0) with the parameter number.
inline BaseClass &DemoElement(int param, int nth = 0)
{
    for (BaseClass *element : ElementList->Elements())
        if (element->GetParam() == param && nth-- == 0)
            return *element;
    ADD_FAILURE() << "no element " << param;
    return *ElementList->Elements().front();
}

// Every setting away from its default: radio 9600, parity Odd, two stop
// bits, time-out 300, delay 99.
inline void ChangeDemoSettings()
{
    DemoElement(0x20, 1).SetValue(3);
    DemoElement(0x21).SetValue(2);
    DemoElement(0x23).SetValue(1);
    DemoElement(0x4025).SetValue(300);
    DemoElement(0x24).SetValue(99);
}

// The values the five settings show, the radio group as the index of its
// checked button.
inline std::vector<int> DemoSettingValues()
{
    int radio = -1;
    for (BaseClass *element : ElementList->Elements())
        if (auto *button = dynamic_cast<RadioButton *>(element); button && button->IsChecked())
            radio = button->GetValue();
    return {radio, DemoElement(0x21).GetValue(), DemoElement(0x23).GetValue(), DemoElement(0x4025).GetValue(),
            DemoElement(0x24).GetValue()};
}
