#include "fuzz/fuzz_target.h"
#include "vector/img/img_styles.h"
#include "vector/vmi/map_layers.h"
#include "vector/vmi/vmi_config.h"

// The style files of vector maps, split at "--8<--": IMG styles in their binary (.CGR) and XML forms, and a VMI
// configuration (.CVC) read as the scale configuration and as the layer list, which is stored and read back.
CVN_FUZZ_TARGET(styles) {
    const QByteArrayList parts = FuzzParts(data, 3);
    FuzzRefusable([&] {
        TCvnGarminResources resources;
        resources.LoadFromFile(FuzzFile(parts[0], "styles.cgr"));
    });
    FuzzRefusable([&] {
        TCvnGarminResources resources;
        resources.LoadFromXml(QString::fromUtf8(parts[1]));
    });
    FuzzRefusable([&] {
        TVmiScaleConfig config;
        config.LoadFromBytes(parts[2]);
        for (const TVmiLayer& layer : config.Layers) FuzzExpect(config.FindLayer(layer.Name), "each layer is found");
    });
    FuzzRefusable([&] {
        TCvnMapLayers layers;
        layers.LoadFromBytes(parts[2]);
        TCvnMapLayers again;
        again.LoadFromBytes(layers.SaveToBytes());
        FuzzExpect(again.Layers().size() == layers.Layers().size(), "stored layers read back whole");
    });
}

CVN_FUZZ_SEEDS(styles) {
    return {"\n--8<--\n" + DefaultImgStylesXml().toUtf8()};
}
