// A .NET peer for the payload interop tests.
//   write CASE FILE   writes the payload of a fixed test case with the binary formatter
//   read KIND FILE    reads a payload with the binary formatter and prints it as one JSON line,
//                     {"record":..., "identity":[...]}, where identity gives, for each list
//                     element or map entry (in key order), the index of the first one that is
//                     the same object (-1 for null)
using System;
using System.Collections.Generic;
using System.Globalization;
using System.IO;
using System.Linq;
using System.Runtime.Serialization.Formatters.Binary;
using System.Text;

public static class Peer {
    static CharacterToLoad Patient(string name, string model, string clothing) {
        return new CharacterToLoad { patientName = name, modelName = model, clothingOptions = clothing };
    }

    static object Case(string name) {
        switch (name) {
        case "unicode":
            return new CharactersToLoad(new List<CharacterToLoad> {
                Patient("Zo\u00eb \u00c6r\u00f8", "Mod\u00e8le_Adult", "3"),
                Patient("\u60a3\u8005\u4e00", "\u041c\u043e\u0434\u0435\u043b\u044c", "1"),
                Patient("\ud83d\ude00 smile", "", ""),
            });
        case "shared": {
            string model = "Shared" + "Model".ToString();
            var first = Patient("First", model, "2");
            var second = Patient("Second", model, first.clothingOptions);
            return new CharactersToLoad(new List<CharacterToLoad> { first, null, first, second });
        }
        case "thousand": {
            var list = new List<CharacterToLoad>();
            for (int i = 0; i < 1000; ++i)
                list.Add(Patient("Patient " + i.ToString("D4"), "Model" + (i % 7), (i % 5).ToString()));
            return new CharactersToLoad(list);
        }
        case "clinical": {
            var ann = new ClinicalState { _vitalSigns = new VitalsState() };
            var ben = new ClinicalState {
                animationName = "Seizure", isBundle = true, HeartSound = "murmur", LungSound = null, Skin = null,
                EyesOverlay = "red",
                _vitalSigns = new VitalsState {
                    HR = 130.5f, cardiacWaveId = 6, respWaveId = 19, ecgPrintOut = "STEMI", spo2Amp = 80,
                    RR = 22.25f, ETCo2 = 41, SaO2 = 91.5f, dBP = 55, sBP = 150, temp = 101.3f, MAP = 93,
                    PPLAT = 28, lungPressureWaveform = "Peak", ventAlarm = "High" } };
            var states = new Dictionary<string, ClinicalState>();
            states["Ann"] = ann;
            states["Ben"] = ben;
            states["Cy"] = null;
            states["Dee"] = ann;
            states["\u00c9lodie"] = new ClinicalState { _vitalSigns = null };
            return new PatientClinicalStates(states);
        }
        case "no-states":
            return new PatientClinicalStates(new Dictionary<string, ClinicalState>());
        }
        throw new ArgumentException("unknown case " + name);
    }

    static string Text(string s) {
        if (s == null)
            return "null";
        var json = new StringBuilder("\"");
        foreach (char c in s) {
            if (c == '"' || c == '\\')
                json.Append('\\').Append(c);
            else if (c < 0x20 || c > 0x7e)
                json.AppendFormat("\\u{0:x4}", (int)c);
            else
                json.Append(c);
        }
        return json.Append('"').ToString();
    }

    static string Number(float f) { return f.ToString("R", CultureInfo.InvariantCulture); }

    static string Fields(params string[] pairs) {
        var parts = new List<string>();
        for (int i = 0; i < pairs.Length; i += 2)
            parts.Add(Text(pairs[i]) + ":" + pairs[i + 1]);
        return "{" + string.Join(",", parts) + "}";
    }

    static string Json(CharacterToLoad p) {
        if (p == null)
            return "null";
        return Fields("patientName", Text(p.patientName), "modelName", Text(p.modelName),
                      "clothingOptions", Text(p.clothingOptions));
    }

    static string Json(VitalsState v) {
        if (v == null)
            return "null";
        return Fields("HR", Number(v.HR), "cardiacWaveId", v.cardiacWaveId.ToString(), "respWaveId",
                      v.respWaveId.ToString(), "ecgPrintOut", Text(v.ecgPrintOut), "spo2Amp", v.spo2Amp.ToString(),
                      "RR", Number(v.RR), "ETCo2", Number(v.ETCo2), "SaO2", Number(v.SaO2), "dBP", Number(v.dBP),
                      "sBP", Number(v.sBP), "temp", Number(v.temp), "MAP", Number(v.MAP), "PPLAT", Number(v.PPLAT),
                      "lungPressureWaveform", Text(v.lungPressureWaveform), "ventAlarm", Text(v.ventAlarm));
    }

    static string Json(ClinicalState s) {
        if (s == null)
            return "null";
        return Fields("animationName", Text(s.animationName), "isBundle", s.isBundle ? "true" : "false",
                      "HeartSound", Text(s.HeartSound), "LungSound", Text(s.LungSound), "Skin", Text(s.Skin),
                      "EyesOverlay", Text(s.EyesOverlay), "_vitalSigns", Json(s._vitalSigns));
    }

    static string Identity<T>(IList<T> items) where T : class {
        var ids = new List<string>();
        for (int i = 0; i < items.Count; ++i)
            ids.Add(items[i] == null ? "-1" : Enumerable.Range(0, i + 1).First(j => ReferenceEquals(items[j], items[i])).ToString());
        return "[" + string.Join(",", ids) + "]";
    }

    static string Read(string kind, object root) {
        if (kind == "CharactersToLoad") {
            var patients = ((CharactersToLoad)root).GetPatients();
            return Fields("record", Fields("patients", "[" + string.Join(",", patients.Select(Json)) + "]"),
                          "identity", Identity(patients));
        }
        var states = ((PatientClinicalStates)root).GetPatientStates();
        var keys = states.Keys.OrderBy(k => k, StringComparer.Ordinal).ToList();
        var entries = keys.Select(k => Text(k) + ":" + Json(states[k]));
        return Fields("record", Fields("patientStates", "{" + string.Join(",", entries) + "}"),
                      "identity", Identity(keys.Select(k => states[k]).ToList()));
    }

    public static int Main(string[] args) {
        if (args.Length != 3 || (args[0] != "write" && args[0] != "read")) {
            Console.Error.WriteLine("usage: write CASE FILE | read KIND FILE");
            return 2;
        }
        var formatter = new BinaryFormatter();
        if (args[0] == "write") {
            using (var file = File.Create(args[2]))
                formatter.Serialize(file, Case(args[1]));
            return 0;
        }
        using (var file = File.OpenRead(args[2]))
            Console.WriteLine(Read(args[1], formatter.Deserialize(file)));
        return 0;
    }
}
