// The decodes of ObjectSerilazerBench, in Mono's binary formatter (compare-mono.sh runs both).
//   write-thousand FILE   writes the 1,000-patient payload (the same one the interop peer writes)
//   decode FILE...        prints, for each file, "FILE MICROSECONDS" per decode
using System;
using System.Collections.Generic;
using System.Diagnostics;
using System.Globalization;
using System.IO;
using System.Runtime.Serialization.Formatters.Binary;

public static class MonoDecodeBench {
    static double MicrosecondsPerDecode(byte[] payload) {
        var formatter = new BinaryFormatter();
        Func<int, double> run = iterations => {
            var watch = Stopwatch.StartNew();
            for (int i = 0; i < iterations; ++i)
                formatter.Deserialize(new MemoryStream(payload));
            return watch.Elapsed.TotalMilliseconds * 1000.0 / iterations;
        };
        // Warm up the JIT, then size batches to about 0.2 s and keep the best of five.
        int batch = 1;
        while (run(batch) * batch < 200000.0)
            batch *= 2;
        double best = double.MaxValue;
        for (int round = 0; round < 5; ++round)
            best = Math.Min(best, run(batch));
        return best;
    }

    public static int Main(string[] args) {
        if (args.Length == 2 && args[0] == "write-thousand") {
            var list = new List<CharacterToLoad>();
            for (int i = 0; i < 1000; ++i)
                list.Add(new CharacterToLoad { patientName = "Patient " + i.ToString("D4"), modelName = "Model" + (i % 7),
                                               clothingOptions = (i % 5).ToString() });
            using (var file = File.Create(args[1]))
                new BinaryFormatter().Serialize(file, new CharactersToLoad(list));
            return 0;
        }
        if (args.Length >= 2 && args[0] == "decode") {
            for (int i = 1; i < args.Length; ++i)
                Console.WriteLine(args[i] + " " +
                                  MicrosecondsPerDecode(File.ReadAllBytes(args[i])).ToString("F3", CultureInfo.InvariantCulture));
            return 0;
        }
        Console.Error.WriteLine("usage: write-thousand FILE | decode FILE...");
        return 2;
    }
}
